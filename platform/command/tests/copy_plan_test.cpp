// COPY's plan, worked out in this process without writing a file: which sources, which
// destination for each, which join appends, and the refusals with their messages.
#include "platform/command/copy_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command/names.h"
#include "platform/command/parser.h"
#include "platform/cp437/cp437.h"
#include "tests/support/temp_folder.h"

namespace command {
namespace {

// The command line as the interpreter hands it to COPY: parsed, its switches apart.
Simple copy_line(const std::string& line) {
  Line parsed;
  EXPECT_TRUE(parse_line(
      line, [](std::string_view) { return false; }, parsed))
      << line;
  return switches_apart(parsed.pipeline.at(0));
}

std::string last_name(const std::string& dos) {
  return dos.substr(dos.rfind('\\') + 1);
}

// Each job as "SOURCES > TARGET": sources as listed, joined by "+", the target's last name
// (or its device), "(append)" for a join into its first source; "/A" or "/B" after a
// source whose mode a switch gives.
std::vector<std::string> jobs_of(const CopyPlan& plan) {
  std::vector<std::string> out;
  for (const CopyJob& job : plan.jobs) {
    std::string text;
    for (const std::size_t i : job.sources) {
      const CopySource& s = plan.sources[i];
      if (!text.empty()) text += "+";
      text += s.shown;
      if (s.mode) text += *s.mode == CopyMode::ascii ? "/A" : "/B";
    }
    text += " > ";
    text += job.target.device == Device::con   ? "CON"
            : job.target.device == Device::nul ? "NUL"
                                               : last_name(job.target.path.dos);
    if (job.append) text += " (append)";
    out.push_back(text);
  }
  return out;
}

class CopyPlanTest : public test_support::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    folder.write("a.txt", "abc");
    folder.write("b.txt", "xyz");
    folder.write("sub/drin.dat", "d");
  }
};

TEST_F(CopyPlanTest, EachSourceGetsItsDestinationAndAJoinIntoItsFirstSourceAppends) {
  const struct {
    const char* line;
    std::vector<std::string> jobs;
    bool join, list_names;
  } cases[] = {
      {"copy a.txt c.txt", {"a.txt > C.TXT"}, false, false},
      {"copy a.txt sub", {"a.txt > A.TXT"}, false, false},
      {"copy sub", {"sub\\drin.dat > DRIN.DAT"}, false, true},  // a folder: its files, into the current one
      {"copy a.txt + b.txt", {"a.txt+b.txt > A.TXT (append)"}, true, true},
      {"copy a.txt+b.txt c.txt /B", {"a.txt+b.txt > C.TXT"}, true, true},
      {"copy a.txt /A + b.txt /B c.txt", {"a.txt/A+b.txt/B > C.TXT"}, true, true},
      {"copy *.txt sub", {"a.txt > A.TXT", "b.txt > B.TXT"}, false, true},
      {"copy *.txt *.bak", {"a.txt > A.BAK", "b.txt > B.BAK"}, false, true},
      {"copy *.txt alle.txt", {"a.txt+b.txt > ALLE.TXT"}, true, true},
      {"copy con neu.txt", {"CON > NEU.TXT"}, false, false},
      {"copy a.txt + con nul", {"a.txt+CON > NUL"}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const CopyResult<CopyPlan> plan = plan_copy(copy_line(c.line));
    ASSERT_TRUE(plan) << plan.error().message;
    std::vector<std::string> jobs = jobs_of(*plan);
    std::sort(jobs.begin(), jobs.end());
    EXPECT_EQ(jobs, c.jobs);
    EXPECT_EQ(plan->join, c.join);
    EXPECT_EQ(plan->list_names, c.list_names);
  }
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"a.txt", "b.txt", "sub"})) << "a plan writes nothing";
}

TEST_F(CopyPlanTest, RefusalsSayWhyAndWhetherTheCountFollows) {
  const struct {
    const char* line;
    const char* message;  // UTF-8
    bool counted;
  } cases[] = {
      {"copy", "Erforderlicher Parameter fehlt", false},
      {"copy + a.txt", "Syntaxfehler", false},
      {"copy a.txt +", "Syntaxfehler", false},
      {"copy a.txt b.txt c.txt", "Zu viele Parameter - c.txt", false},
      {"copy a.txt /X c.txt", "Ungültiger Schalter - X", false},
      {"copy fehlt.txt c.txt", "Datei nicht gefunden - fehlt.txt", true},
      {"copy con + a.txt", "Erforderlicher Parameter fehlt", true},  // a join into a device it reads
      {"copy a.txt fehlt\\*.x", "Pfad nicht gefunden", true},
      {"copy a.txt a.txt", "Datei kann nicht auf sich selbst kopiert werden", true},
      {"copy a.txt + b.txt b.txt", "Inhalt der Zieldatei vor dem Kopieren verloren", true},
      {"copy *.txt gleich.*", "Doppelter Dateiname oder Datei nicht gefunden", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const CopyResult<CopyPlan> plan = plan_copy(copy_line(c.line));
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error().message, cp437::from_utf8(c.message));
    EXPECT_EQ(plan.error().counted, c.counted);
  }
}

}  // namespace
}  // namespace command
