// The key poll and the timed wait on a real terminal.
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/tests/probe.h"

namespace console_test {
namespace {

struct PollCase {
  const char* what;
  std::vector<std::string> keys;  // as xterm sends them, then as tmux or a VT220 does
  std::string reported;           // the key texts in hex
};

TEST(KeyPoll, KeysGiveTheirKeyTexts) {
  const std::vector<PollCase> cases = {
      {"Enter", {"\r"}, "0D"},
      {"Esc, after the delay", {"\x1b"}, "1B"},
      {"a letter", {"a"}, "61"},
      {"Ctrl+C is a key", {"\x03"}, "03"},
      {"a CP437 character", {"ä"}, "84"},
      {"F1", {"\x1bOP", "\x1b[11~"}, "003B"},
      {"F2", {"\x1bOQ", "\x1b[12~"}, "003C"},
      {"Shift+F1", {"\x1b[1;2P"}, "0054"},
      {"F12", {"\x1b[24~"}, "0086"},
      {"Home", {"\x1b[H", "\x1b[1~"}, "0047"},
      {"End", {"\x1b[F", "\x1b[4~"}, "004F"},
      {"Down", {"\x1b[B", "\x1bOB"}, "0050"},
      {"Del", {"\x1b[3~"}, "0053"},
      {"Shift+Tab", {"\x1b[Z"}, "000F"},
      {"Ctrl+Left", {"\x1b[1;5D", "\x1bOd"}, "0073"},
      {"Ctrl+PgUp", {"\x1b[5;5~", "\x1b[5^"}, "0084"},
      {"Alt+x", {"\x1bx"}, "002D"},
      {"code 253 gives nothing, the next key comes", {"²b"}, "62"},
      {"an unreported extended key is discarded",
       {"\x1b[1;5A"
        "c"},
       "63"},  // Ctrl+Up
      // Alt forms: ESC and a key within the delay, extended keys that are not reported
      {"Alt+Enter, Alt+Tab, Ctrl+Alt+X, rxvt's Alt+Up, Alt+ä are passed by",
       {"\x1b\r\x1b\t\x1b\x18\x1b\x1b[A\x1b\xc3\xa4"
        "c"},
       "63"},
      // characters whose code is a control code, typed as characters: no key
      {"§ ¶ ← ♪ are passed by", {"§¶←♪c"}, "63"},
  };
  for (const auto& c : cases) {
    for (const auto& keys : c.keys) {
      SCOPED_TRACE(std::string(c.what) + (&keys == &c.keys.front() ? "" : ", second form"));
      Probe p({"p:ready", "poll"});
      EXPECT_TRUE(p.term().wait_for_text(1, "ready"));
      p.term().send(keys);
      EXPECT_EQ(p.finish(), 0) << p.term().dump();
      EXPECT_EQ(p.results(), std::vector<std::string>{c.reported});
    }
  }
}

// Every extended key the keyboard can give, as redirected input carries it (0 and the scan
// code), after a character 253: only the listed ones are reported, in order; the rest, and
// Ctrl+Break (scan code 0), are passed over as if they had not been there.
TEST(KeyPoll, ExactlyTheListedExtendedKeysAreReported) {
  const std::vector<std::pair<int, int>> listed = {
      {59, 68},                                    // F1 to F10
      {84, 113},                                   // their Shift, Ctrl and Alt forms
      {133, 140},                                  // F11, F12 and their forms
      {16, 25},   {30, 38},   {44, 50},            // Alt with a letter
      {120, 131},                                  // Alt with 1 to 0, "-" and "="
      {71, 73},   {75, 75},   {77, 77}, {79, 83},  // Home Up PgUp Left Right End Down PgDn Ins Del
      {15, 15},                                    // Shift+Tab
      {3, 3},                                      // Ctrl+2
      {114, 119}, {132, 132},                      // Ctrl+PrtSc, Ctrl with the cursor keys
  };
  std::vector<bool> reported(256, false);
  for (const auto& [low, high] : listed)
    for (int scan = low; scan <= high; ++scan) reported[static_cast<std::size_t>(scan)] = true;

  char octal[8];
  std::string input = "\\375";  // 253
  std::vector<std::string> expected;
  for (int scan = 0; scan < 256; ++scan) {
    std::snprintf(octal, sizeof octal, "\\%03o", scan);
    input += std::string("\\000") + octal;
    if (reported[static_cast<std::size_t>(scan)]) {
      std::snprintf(octal, sizeof octal, "00%02X", scan);
      expected.push_back(octal);
    }
  }
  std::string script = "printf '" + input + "' | $PROBE";
  for (std::size_t i = 0; i <= expected.size(); ++i) script += " poll";
  auto p = Probe::shell(script);
  EXPECT_EQ(p->finish(), 0);
  EXPECT_EQ(p->results(), expected);
}

TEST(KeyPoll, NoKeyGivesTheEmptyText) {
  Probe p({"poll1", "poll1"});
  EXPECT_EQ(p.finish(), 0);
  EXPECT_EQ(p.results(), (std::vector<std::string>{"", ""}));
}

TEST(KeyPoll, RedirectedInputGivesItsBytesAndItsEndEndsTheProgram) {
  auto p = Probe::shell("printf 'a\\033\\r' | $PROBE poll poll poll poll P:never");
  EXPECT_EQ(p->finish(), 0);
  EXPECT_EQ(p->results(), (std::vector<std::string>{"61", "1B", "0D"}));
  EXPECT_FALSE(p->term().wait_for_text("never", 0ms));
}

TEST(KeyWait, WithoutAKeyTheWaitLastsItsTicks) {
  Probe p({"wait=1", "wait=3"});
  EXPECT_EQ(p.finish(), 0);
  const auto results = p.results();
  ASSERT_EQ(results.size(), 2u);
  // 18 ticks of 1/18.2065 s are 989 ms; 3 seconds are 54 + 1 ticks, 3021 ms.
  EXPECT_GE(std::stoi(results[0]), 985);
  EXPECT_LT(std::stoi(results[0]), 1500);
  EXPECT_GE(std::stoi(results[1]), 3015);
  EXPECT_LT(std::stoi(results[1]), 3600);
}

TEST(KeyWait, AKeyEndsTheWaitAndStaysForTheNextReader) {
  Probe p({"p:ready", "wait=30", "poll"});
  EXPECT_TRUE(p.term().wait_for_text(1, "ready"));
  p.term().send("q");
  EXPECT_EQ(p.finish(), 0);
  const auto results = p.results();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_LT(std::stoi(results[0]), 5000);
  EXPECT_EQ(results[1], "71");
}

TEST(KeyWait, NoLimitForZeroNegativeAndTooMany) {
  for (const char* seconds : {"0", "-5", "131072"}) {
    SCOPED_TRACE(seconds);
    Probe p({"p:ready", std::string("wait=") + seconds});
    EXPECT_TRUE(p.term().wait_for_text(1, "ready"));
    // Asleep until a key comes: a wait that spun would never be seen waiting.
    EXPECT_TRUE(p.term().wait_for_key_wait()) << p.term().dump();
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(p.term().running());
    p.term().send("x");
    EXPECT_EQ(p.finish(), 0);
  }
}

TEST(KeyWait, TheKeyThatEndsTheWaitIsReadByTheShellAfterTheProgram) {
  auto p = Probe::shell("$PROBE p:ready wait=0; read -r k; echo \"shell got $k\"");
  auto& t = p->term();
  EXPECT_TRUE(t.wait_for_text(1, "ready"));
  t.send("x");
  // The program hands the terminal back (the cursor is shown again); then the line is ended.
  EXPECT_TRUE(t.wait_until([&] { return t.cursor().visible; })) << t.dump();
  // The shell reads its line once the program has ended and left the terminal's modes.
  EXPECT_TRUE(t.wait_for_key_wait()) << t.dump();
  t.send("\r");
  EXPECT_TRUE(t.wait_for_text("shell got x")) << t.dump();
  EXPECT_EQ(p->finish(), 0);
}

}  // namespace
}  // namespace console_test
