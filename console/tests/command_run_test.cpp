// run_command on a real pseudo-terminal: the probe steps aside for the command
// interpreter, which runs on the same terminal, and takes the screen back.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/tests/probe.h"

namespace console_test {
namespace {

namespace fs = std::filesystem;

const std::string kIllegalCall = "Unzulässiger Funktionsaufruf";

// The probe's step that runs `command` padded with blanks to `length` bytes, written short
// ({N* }) so that the probe's own arguments stay small.
std::string run_padded(const std::string& command, std::size_t length) {
  return "run:" + command + "{" + std::to_string(length - command.size()) + "* }";
}

// Linux has no command tail of 127 bytes: a command runs when the host can hand it to the
// interpreter. Where a large environment leaves less of the host's room for arguments and
// environment (ARG_MAX), a command beyond what is left ends the program with error 5
// before any child has started, and a shorter one still runs.
TEST(RunCommand, EveryCommandTheHostCanPassRunsAndOneBeyondItIsError5BeforeAnyChild) {
  const std::string command = "echo ja>marker.txt";
  const std::size_t longer_than_dos = 20'000;
  {
    Probe p({run_padded(command, longer_than_dos), "P:nach"});
    EXPECT_EQ(p.term().wait_exit(), 0) << p.term().dump();
    EXPECT_EQ(p.read("marker.txt"), "ja\r\n");
  }
  // The kernel's room for a program's arguments and environment (fs/exec.c): a quarter of
  // the stack's limit as sysconf gives it, between 128 KiB and 6 MiB. The environment is
  // filled up to 10 000 bytes below it, less what the test's own takes.
  const long room = std::clamp(sysconf(_SC_ARG_MAX), 128L * 1024, 6L * 1024 * 1024);
  long taken = 0;
  for (char** e = environ; *e != nullptr; ++e)
    taken += static_cast<long>(std::strlen(*e) + 1 + sizeof(char*));
  // No one string may pass 128 KiB: the filler comes in parts.
  std::vector<std::string> filler;
  for (long left = room - taken - 10'000; left > 0; left -= 100'000) {
    const std::string name = "FUELLUNG" + std::to_string(filler.size()) + "=";
    const long part = std::min(left, 100'000L);
    filler.push_back(name + std::string(static_cast<std::size_t>(std::max(
                                            part - static_cast<long>(name.size() + 1 + sizeof(char*)), 0L)),
                                        'x'));
  }
  {
    Probe p({run_padded(command, 2'000), "P:nach"}, {.env = filler});
    EXPECT_EQ(p.term().wait_exit(), 0) << p.term().dump();
    EXPECT_EQ(p.read("marker.txt"), "ja\r\n");
  }
  {
    Probe p({"P:vor", run_padded(command, longer_than_dos), "P:nach"}, {.env = filler});
    p.expect_error_end(kIllegalCall);
    EXPECT_FALSE(fs::exists(p.dir() / "marker.txt"));
    EXPECT_FALSE(p.term().wait_for_text("nach", 0ms));
  }
}

TEST(RunCommand, EmptyCommandGivesTheInteractivePromptUntilExit) {
  Probe p({"run:", "P:nach"});
  auto& t = p.term();
  std::string prompt = "C:" + p.dir().string() + ">";
  std::replace(prompt.begin(), prompt.end(), '/', '\\');
  ASSERT_TRUE(t.wait_for_text(prompt)) << t.dump();
  // Typed UTF-8 becomes CP437 in the interpreter and UTF-8 again on the terminal.
  t.send("echo drinnen Grüße\r");
  EXPECT_TRUE(t.wait_for_text(2, "drinnen Grüße")) << t.dump();
  ASSERT_TRUE(t.wait_until([&] { return t.row_text(4).rfind(prompt, 0) == 0; })) << t.dump();
  // Ctrl+C drops the line being typed and gives a new prompt on the next row; the
  // interpreter stays.
  t.send("echo weg");
  ASSERT_TRUE(t.wait_for_text("echo weg")) << t.dump();
  const int typed_row = t.cursor().row;
  t.send("\x03");
  EXPECT_TRUE(t.wait_until([&] { return t.row_text(typed_row + 1).rfind(prompt, 0) == 0; })) << t.dump();
  t.send("echo neu\r");
  EXPECT_TRUE(t.wait_for_text(typed_row + 2, "neu")) << t.dump();
  EXPECT_TRUE(t.running());
  t.send("exit\r");
  EXPECT_TRUE(t.wait_for_text("nach")) << t.dump();
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(RunCommand, InterpreterByComspecOrTheDefaultBesideTheProgram) {
  const struct {
    std::vector<std::string> env;
    bool runs;
  } cases[] = {
      {{}, true},                                 // the default: command.com beside the probe
      {{"comspec=/nirgends/command.com"}, true},  // only the upper-case name counts
      {{std::string{"COMSPEC="} + COMMAND_COM}, true},
      {{"COMSPEC="}, false},
      {{"COMSPEC=/nirgends/command.com"}, false},
      {{"COMSPEC=/etc/hostname"}, false},  // a file that is no program
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env.empty() ? "no COMSPEC" : c.env[0]);
    Probe p({"P:vor", "run:echo ja>marker.txt", "run:echo ja>marker2.txt", "P:nach"}, {.env = c.env});
    if (c.runs) {
      EXPECT_EQ(p.term().wait_exit(), 0) << p.term().dump();
      EXPECT_EQ(p.read("marker2.txt"), "ja\r\n");
    } else {
      p.expect_error_end(kIllegalCall);
      EXPECT_FALSE(fs::exists(p.dir() / "marker.txt"));
      EXPECT_FALSE(p.term().wait_for_text("nach", 0ms));
    }
  }
}

TEST(RunCommand, ChildWritesWhereTheConsoleStoodAndARejectedCommandReturns) {
  Probe p(
      {"at=5,10", "p:x", "run:sh -c \"printf kind; sleep 0.5\"", "run:keinprogramm", "at=20,1", "P:nach"});
  auto& t = p.term();
  // The child's first output comes right after the console's last.
  EXPECT_TRUE(t.wait_for_text(5, "         xkind")) << t.dump();
  EXPECT_EQ(t.wait_exit(), 0) << t.dump();
  EXPECT_NE(t.output().find("Befehl oder Dateiname nicht gefunden"), std::string::npos);
  EXPECT_EQ(t.row_text(20).substr(0, 4), "nach");
}

TEST(RunCommand, ChildLeavingTheCursorOnRow25GivesOneScroll) {
  Probe p({"at=24,1", "p:zeile24", "run:sh -c \"printf '\\033[25;5H'\"", "p:nach"});
  auto& t = p.term();
  EXPECT_EQ(t.wait_exit(), 0) << t.dump();
  EXPECT_EQ(t.row_text(23).substr(0, 7), "zeile24") << t.dump();
  EXPECT_EQ(t.row_text(24).substr(0, 4), "nach") << t.dump();
}

TEST(RunCommand, KeyTypedWhileTheChildRanIsKept) {
  Probe p({"run:sh -c \"echo laeuft; sleep 1\"", "poll"});
  auto& t = p.term();
  ASSERT_TRUE(t.wait_for_text("laeuft")) << t.dump();
  t.send("q");
  EXPECT_EQ(t.wait_exit(), 0) << t.dump();
  EXPECT_EQ(p.read("results"), "71\n");
}

TEST(RunCommand, CtrlCEndsTheChildOnly) {
  Probe p({"run:sh -c \"echo laeuft; exec sleep 30\"", "P:nach"});
  auto& t = p.term();
  ASSERT_TRUE(t.wait_for_text("laeuft")) << t.dump();
  // Once the shell has become sleep: a shell takes Ctrl+C as a job's end.
  ASSERT_TRUE(t.wait_for_program("sleep")) << t.dump();
  t.send("\x03");
  EXPECT_TRUE(t.wait_for_text("nach", 5s)) << t.dump();
  EXPECT_EQ(t.wait_exit(), 0);
}

}  // namespace
}  // namespace console_test
