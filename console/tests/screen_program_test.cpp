// The report line of a run-time error, the prompt after it, and what every end leaves: its
// exit code (0, or the signal's that ended it), the terminal's modes as found, the cells and
// the cursor.
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "console/tests/probe.h"

namespace console_test {
namespace {

// Whether `s` is four upper-case hexadecimal digits, a colon and four more.
bool is_address(std::string_view s) {
  if (s.size() != 9 || s[4] != ':') return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i != 4 && !((s[i] >= '0' && s[i] <= '9') || (s[i] >= 'A' && s[i] <= 'F'))) return false;
  }
  return true;
}

// The report in CP437 bytes as it lands in a file: CR LF, the message, the location, CR LF.
bool is_located_report(std::string_view out, const std::string& message_cp437) {
  const std::string head = "\r\n" + message_cp437 + " in Modul VERLINO  an Adresse ";
  return out.size() == head.size() + 11 && out.starts_with(head) && out.ends_with("\r\n") &&
         is_address(out.substr(head.size(), 9));
}

TEST(ErrorReport, OnTheConsoleTheReportIsFollowedByThePromptAndAKey) {
  Probe p({"at=3,5", "p:drawn", "at=10,1", "error=53"});
  auto& t = p.term();
  EXPECT_TRUE(t.wait_for_text(11, "Datei nicht gefunden in Modul VERLINO  an Adresse ")) << t.dump();
  const std::string row = trimmed(t.row_text(11));
  EXPECT_TRUE(row.size() > 9 && is_address(std::string_view(row).substr(row.size() - 9))) << row;
  p.expect_text(13, kPrompt);
  EXPECT_TRUE(t.wait_for_key_wait()) << "the prompt waits for a key\n" << t.dump();
  t.send("k");
  EXPECT_EQ(p.finish(), 1);
  t.settle();
  EXPECT_EQ(trimmed(t.row_text(3)), "    drawn");  // the cells stay
  EXPECT_EQ(t.cursor().row, 14);
  EXPECT_EQ(t.cursor().column, 1);
}

struct StartCase {
  const char* what;
  const char* script;
  bool answer_cursor_queries;
  int report_row;
};

// The report's CR LF starts from the hardware cursor: from where the display had it when
// the error comes before anything is drawn, and from column 80 after a full row.
TEST(ErrorReport, TheReportStartsFromTheHardwareCursor) {
  const std::vector<StartCase> cases = {
      {"an error first thing on a fresh terminal", "exec $PROBE error=53", true, 2},
      {"an error first thing below the shell's cursor", "printf '\\033[5;1H'; exec $PROBE error=53", true, 6},
      // No answer to the position query: row 1, column 1 is assumed.
      {"an error first thing, the terminal not telling its cursor", "exec $PROBE error=53", false, 2},
      {"after a full row", "exec $PROBE 'p:{80*a}' error=53", true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pty_test::Options options;
    options.answer_cursor_queries = c.answer_cursor_queries;
    auto p = Probe::shell(c.script, options);
    auto& t = p->term();
    EXPECT_TRUE(t.wait_for_text(c.report_row, "Datei nicht gefunden in Modul VERLINO  an Adresse "))
        << t.dump();
    p->expect_text(c.report_row + 2, kPrompt);
    EXPECT_TRUE(t.wait_for_key_wait()) << "the prompt waits for a key\n" << t.dump();
    t.send("k");
    EXPECT_EQ(p->finish(), 1);
  }
}

TEST(ErrorReport, KeysTypedBeforeThePromptDoNotAnswerIt) {
  Probe p({"p:ready", "wait=0", "error=53"});
  auto& t = p.term();
  EXPECT_TRUE(t.wait_for_text(1, "ready"));
  t.send("ab");  // the first ends the wait; both are type-ahead at the prompt
  EXPECT_TRUE(t.wait_for_text(kPrompt)) << t.dump();
  // Waiting for a key, no key pending: the type-ahead did not answer the prompt.
  EXPECT_TRUE(t.wait_for_key_wait()) << t.dump();
  EXPECT_TRUE(t.running());
  t.send("k");
  EXPECT_EQ(p.finish(), 1);
}

TEST(ErrorReport, WithStdoutInAFileTheReportIsThereInCp437AndNoPromptFollows) {
  auto p = Probe::shell("$PROBE p:drawn error=53 > out.txt; echo \"exit $?\"");
  EXPECT_TRUE(p->term().wait_for_text("exit 1")) << p->term().dump();
  EXPECT_EQ(p->finish(), 0);
  const std::string out = p->read("out.txt");
  EXPECT_TRUE(is_located_report(out, "Datei nicht gefunden")) << out;
}

TEST(ErrorReport, WithStdinRedirectedNoPromptFollows) {
  auto p = Probe::shell("$PROBE p:drawn error=53 < /dev/null; echo \"exit $?\"");
  auto& t = p->term();
  EXPECT_TRUE(t.wait_for_text("exit 1")) << t.dump();
  EXPECT_TRUE(t.wait_for_text(2, "Datei nicht gefunden in Modul VERLINO  an Adresse ")) << t.dump();
  EXPECT_FALSE(t.wait_for_text(kPrompt, 0ms)) << t.dump();
}

struct ReportCase {
  const char* step;
  std::string message_cp437;
  bool located;
};

TEST(ErrorReport, MessagesAndLocationsByCode) {
  const std::vector<ReportCase> cases = {
      {"error=5", "Unzul\x84ssiger Funktionsaufruf", true},
      {"error=76", "Pfad nicht gefunden", true},
      {"error=200", "Fehler kann nicht ausgegeben werden", true},
      {"error=1", "Fehler kann nicht ausgegeben werden", true},
      {"error=36864",
       "Zeichenkettenbereich besch\x84"
       "digt",
       true},  // 9000h
      {"error=36871",
       "Au\xE1"
       "erhalb des Stapelbereichs",
       true},  // 9007h
      {"error=38912", "DOS 2.10 oder h\x94here Version erforderlich", false},
      {"error=38914", "Speicherkapazit\x84t reicht nicht aus", false},
      {"error=38916",
       "Far Heap besch\x84"
       "digt",
       false},
      {"at=26", "Unzul\x84ssiger Funktionsaufruf", true},
      {"colours=32", "Unzul\x84ssiger Funktionsaufruf", true},
      {"div0", "Division durch Null", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    auto p = Probe::shell(std::string("$PROBE ") + c.step + " > out.txt");
    EXPECT_EQ(p->finish(), 1);
    const std::string out = p->read("out.txt");
    if (c.located) {
      EXPECT_TRUE(is_located_report(out, c.message_cp437)) << out;
    } else {
      EXPECT_EQ(out, "\r\n" + c.message_cp437 + "\r\n");
    }
  }
}

TEST(ErrorReport, TheAddressNamesTheCallSiteTheSameInEveryRun) {
  std::vector<std::string> reports;
  for (const char* step : {"at=26", "at=26", "at=0"}) {
    auto p = Probe::shell(std::string("$PROBE ") + step + " > out.txt");
    EXPECT_EQ(p->finish(), 1);
    reports.push_back(p->read("out.txt"));
  }
  EXPECT_EQ(reports[0], reports[1]);
  EXPECT_EQ(reports[0], reports[2]);  // the probe makes both calls from one place
  EXPECT_EQ(reports[0].find("0000:0000"), std::string::npos) << reports[0];
}

TEST(ErrorReport, AFatalCodeOnTheConsoleShowsNoLocationAndNoPrompt) {
  Probe p({"p:drawn", "error=38914"});
  auto& t = p.term();
  EXPECT_EQ(p.finish(), 1) << t.dump();
  t.settle();
  EXPECT_EQ(trimmed(t.row_text(2)), "Speicherkapazität reicht nicht aus");
  EXPECT_FALSE(t.wait_for_text(kPrompt, 0ms));
}

TEST(ErrorReport, ANormalEndShowsNoPrompt) {
  for (const auto& steps :
       {std::vector<std::string>{"p:drawn", "end", "P:never"}, std::vector<std::string>{"p:drawn"}}) {
    Probe p(steps);
    EXPECT_EQ(p.finish(), 0);
    p.term().settle();
    EXPECT_FALSE(p.term().wait_for_text(kPrompt, 0ms)) << p.term().dump();
    EXPECT_FALSE(p.term().wait_for_text("never", 0ms)) << p.term().dump();
  }
}

// The terminal's modes before the program (saved by the shell) and after its end.
struct ModesCase {
  const char* what;
  std::vector<std::string> steps;
  std::string keys;  // sent once "ready" shows
  bool terminate;    // SIGTERM instead of keys
  int exit_code;     // as the shell sees it
};

TEST(ProgramEnd, EveryEndLeavesTheModesTheCellsAndTheCursor) {
  const std::vector<ModesCase> cases = {
      {"normal end", {"at=7,3", "p:ready", "poll", "at=9,5", "p:left"}, "k", false, 0},
      {"error end", {"at=7,3", "p:ready", "poll", "at=9,5", "p:left", "error=53"}, "kk", false, 1},
      {"break", {"at=7,3", "p:ready", "read:", "P:never"}, "ab\x03k", false, 1},
      {"fatal error", {"at=7,3", "p:ready", "poll", "error=38916"}, "k", false, 1},
      // The signal, once the terminal is put back, ends the program as it would have.
      {"SIGTERM", {"at=7,3", "p:ready", "at=9,5", "p:left", "wait=0"}, "", true, 128 + SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string script = "stty -g > before; exec $PROBE";
    for (const auto& s : c.steps) script += " '" + s + "'";
    auto p = Probe::shell(script);
    auto& t = p->term();
    ASSERT_TRUE(t.wait_for_text(7, "ready")) << t.dump();
    for (const char key : c.keys) {
      // Each key once the program waits for one, past the prompt's pause where there is one;
      // and taken by it before the next.
      ASSERT_TRUE(t.wait_for_key_wait()) << t.dump();
      ASSERT_TRUE(t.send_read(std::string(1, key))) << t.dump();
    }
    if (c.terminate) {
      ASSERT_TRUE(t.wait_for_key_wait()) << t.dump();
      t.signal(SIGTERM);
    }
    EXPECT_EQ(p->finish(), c.exit_code) << t.dump();
    t.settle();
    std::string before = p->read("before");
    before.erase(before.find_last_not_of('\n') + 1);
    EXPECT_EQ(t.tty_modes(), before);
    EXPECT_EQ(trimmed(t.row_text(7)).substr(0, 7), "  ready") << t.dump();
    EXPECT_TRUE(t.cursor().visible) << t.dump();
    if (std::string(c.what) == "normal end" || std::string(c.what) == "SIGTERM") {
      EXPECT_EQ(trimmed(t.row_text(9)), "    left");
      EXPECT_EQ(t.cursor().row, 9) << t.dump();
      EXPECT_EQ(t.cursor().column, 9) << t.dump();
    }
  }
}

}  // namespace
}  // namespace console_test
