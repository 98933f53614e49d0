// The line input on a real terminal: keys as the terminal sends them, the text returned,
// and what the screen shows meanwhile.
#include <string>
#include <thread>
#include <vector>

#include "console/tests/probe.h"

namespace console_test {
namespace {

// Terminal key sequences (xterm).
const std::string kLeft = "\x1b[D";
const std::string kRight = "\x1b[C";
const std::string kHome = "\x1b[H";
const std::string kEnd = "\x1b[F";
const std::string kIns = "\x1b[2~";
const std::string kDel = "\x1b[3~";
const std::string kCtrlLeft = "\x1b[1;5D";
const std::string kCtrlRight = "\x1b[1;5C";
const std::string kCtrlEnd = "\x1b[1;5F";
const std::string kF1 = "\x1bOP";
const std::string kF12 = "\x1b[24~";
const std::string kEsc = "\x1b";
const std::string kBackspace = "\x7f";

// Sends the chunks with a pause between them, so that a lone Esc is taken as the Esc key: each
// chunk is read by the program before the pause starts, so the next never meets it.
void type(pty_test::Terminal& t, const std::vector<std::string>& chunks) {
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (i > 0) std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(t.send_read(chunks[i])) << "the program did not read the keys\n" << t.dump();
  }
}

// Reads one line with the keys typed; the text returned and whether the terminal beeped.
struct Typed {
  std::string text;
  bool beeped;
};

Typed read_line(const std::vector<std::string>& chunks) {
  Probe p({"read:"});
  EXPECT_TRUE(p.term().wait_for_text(1, "? ")) << p.term().dump();
  type(p.term(), chunks);
  EXPECT_EQ(p.finish(), 0) << p.term().dump();
  const auto results = p.results();
  EXPECT_EQ(results.size(), 1u) << p.term().dump();
  return {results.empty() ? std::string() : results[0], p.term().output().find('\a') != std::string::npos};
}

struct EditCase {
  const char* what;
  std::vector<std::string> keys;
  std::string text;
  bool beeps;
};

TEST(LineInput, KeySequencesGiveTheirText) {
  const std::vector<EditCase> cases = {
      {"plain", {"abc\r"}, "abc", false},
      {"empty line", {"\r"}, "", false},
      {"blanks around a path", {"   C:\\X   \r"}, "C:\\X", false},
      {"a quoted item keeps blanks and commas", {"\"  a, b  \"\r"}, "  a, b  ", false},
      {"blanks after the closing quote", {" \"abc\"   \r"}, "abc", false},
      {"no closing quote: to the end", {"\"ab c \r"}, "ab c ", false},
      {"CP437 characters", {"Grüße\r"}, "Gr\x81\xE1\x65", false},
      {"code 253 is dropped", {"a²b\r"}, "ab", false},
      {"characters whose code is a control code are stored", {"§¶←♪☺\r"}, "\x15\x14\x1b\x0d\x01", false},
      {"Ctrl+U still erases the line",
       {"ab\x15"
        "c\r"},
       "c",
       false},
      {"Alt forms are other keys: a beep",
       {"a\x1b\r\x1b\t\x1b\x18\x1b\x1b[A\x1b\xc3\xa4"
        "b\r"},
       "ab",
       true},
      {"overwrite mode by default", {"abc", kLeft, kLeft, "X\r"}, "aXc", false},
      {"insert mode", {"abc", kLeft, kLeft, kIns, "XY\r"}, "aXYbc", false},
      {"Ctrl+R switches insert mode too", {"abc", kLeft, "\x12", "X\r"}, "abXc", false},
      {"a move ends insert mode", {"ac", kLeft, kIns, kLeft, kRight, "b\r"}, "ab", false},
      {"Home and End", {"bc", kHome, kIns, "a", kEnd, "d\r"}, "abcd", false},
      {"Ctrl+K and Ctrl+N", {"bc\x0b", kIns, "a\x0e", "d\r"}, "abcd", false},
      {"Right at the end appends a blank", {"ab", kRight, "c\r"}, "ab c", false},
      {"Ctrl+] and Ctrl+\\ move too", {"abc\x1d\x1d\x1c", "X\r"}, "abX", false},
      {"Ctrl+Left to the start of the previous word",
       {"one two-three", kCtrlLeft, kIns, "X\r"},
       "one two-Xthree",
       false},
      {"Ctrl+Left twice", {"one two three", kCtrlLeft, kCtrlLeft, kIns, "X\r"}, "one Xtwo three", false},
      {"Ctrl+Right to the start of the next word",
       {"one  two", kHome, kCtrlRight, kIns, "X\r"},
       "one  Xtwo",
       false},
      {"Ctrl+B and Ctrl+F", {"ab cd ef\x02\x02\x06", kIns, "X\r"}, "ab cd Xef", false},
      {"Ctrl+Right at the last word: to the end",
       {"ab cd", kHome, kCtrlRight, kCtrlRight, "X\r"},
       "ab cdX",
       false},
      {"Backspace deletes left of the position", {"abcd", kLeft, kLeft, kBackspace, "\r"}, "acd", false},
      {"Backspace at position 0 deletes the character there",
       {"abcd", kHome, kBackspace, "\r"},
       "bcd",
       false},
      {"Ctrl+H is Backspace", {"abc\x08\r"}, "ab", false},
      {"Del deletes at the position", {"abcd", kLeft, kLeft, kDel, "\r"}, "abd", false},
      {"Ctrl+End deletes to the end", {"abcdef", kLeft, kLeft, kLeft, kCtrlEnd, "x\r"}, "abcx", false},
      {"Ctrl+E deletes to the end", {"abcdef", kHome, kRight, "\x05", "\r"}, "a", false},
      {"Esc deletes the whole text", {"abc", kEsc, "xy\r"}, "xy", false},
      {"Ctrl+U deletes the whole text", {"abc\x15xy\r"}, "xy", false},
      {"Tab to the next multiple of 8", {"ab\tc\r"}, "ab      c", false},
      {"Ctrl+Enter and Ctrl+J are ignored", {"ab\nc\r"}, "abc", false},
      {"control characters that are stored",
       {"a\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a"
        "b\r"},
       "a\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a"
       "b",
       false},
      {"F1 and F12 are ignored", {"a", kF1, kF12, "b\r"}, "ab", false},
      {"another key beeps", {"a\x07", "\x1b[Z", "b\r"}, "ab", true},  // Ctrl+G, Shift+Tab
      {"the 256th character is refused", {std::string(256, 'x') + "\r"}, std::string(255, 'x'), true},
      {"255 characters are taken", {std::string(255, 'y') + "\r"}, std::string(255, 'y'), false},
      {"a full line refuses Tab and Right but takes overwriting",
       {std::string(255, 'z') + "\t", kRight, kHome, "A\r"},
       "A" + std::string(254, 'z'),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Typed typed = read_line(c.keys);
    EXPECT_EQ(typed.text, c.text);
    EXPECT_EQ(typed.beeped, c.beeps);
  }
}

// The cursor shape that the terminal was told last: true for its block, which stands for the
// insert shape (and for a normal shape of four scan lines and more).
bool last_shape_is_block(const std::string& output) {
  const std::size_t block = output.rfind("\x1b[2 q");
  const std::size_t underline = output.rfind("\x1b[4 q");
  return block != std::string::npos && (underline == std::string::npos || block > underline);
}

struct ModeCase {
  const char* what;
  std::string key;
  bool insert_after;
  std::string text;  // after "X" is typed
};

// From "abcd ef" with the position after "ab" and insert mode on: each key of the editor
// leaves insert mode on or off, as the cursor shape and the next character typed show.
TEST(LineInput, EachKeyLeavesInsertModeAsItsRowSays) {
  std::string prefix = "abcd ef";
  for (int i = 0; i < 5; ++i) prefix += kLeft;
  prefix += kIns;
  const std::vector<ModeCase> cases = {
      {"Left", kLeft, false, "aXcd ef"},
      {"Ctrl+]", "\x1d", false, "aXcd ef"},
      {"Right", kRight, false, "abcX ef"},
      {"Ctrl+\\", "\x1c", false, "abcX ef"},
      {"Ctrl+Left", kCtrlLeft, false, "Xbcd ef"},
      {"Ctrl+B", "\x02", false, "Xbcd ef"},
      {"Ctrl+Right", kCtrlRight, false, "abcd Xf"},
      {"Ctrl+F", "\x06", false, "abcd Xf"},
      {"Home", kHome, false, "Xbcd ef"},
      {"Ctrl+K", "\x0b", false, "Xbcd ef"},
      {"End", kEnd, false, "abcd efX"},
      {"Ctrl+N", "\x0e", false, "abcd efX"},
      {"Ctrl+End", kCtrlEnd, false, "abX"},
      {"Ctrl+E", "\x05", false, "abX"},
      {"Esc", kEsc, false, "X"},
      {"Ctrl+U", "\x15", false, "X"},
      {"Ctrl+J", "\n", false, "abXd ef"},
      {"Ins", kIns, false, "abXd ef"},
      {"Ctrl+R", "\x12", false, "abXd ef"},
      {"Backspace", kBackspace, true, "aXcd ef"},
      {"Del", kDel, true, "abXd ef"},
      {"Tab", "\t", true, "ab      Xcd ef"},
      {"Ctrl+T", "\x14", true, "abXcd ef"},
      {"F1", kF1, true, "abXcd ef"},
      {"F12", kF12, true, "abXcd ef"},
      {"another key", "\x1b[Z", true, "abXcd ef"},
      {"a character", "Q", true, "abQXcd ef"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Probe p({"read:"});
    auto& t = p.term();
    ASSERT_TRUE(t.wait_for_text(1, "? ")) << t.dump();
    type(t, {prefix + c.key, "X"});
    // The cursor's shape goes out with the cells of the same flush.
    EXPECT_TRUE(t.wait_for_text(1, "? " + c.text)) << t.dump();
    t.settle();
    EXPECT_EQ(last_shape_is_block(t.output()), c.insert_after);
    t.send("\r");
    EXPECT_EQ(p.finish(), 0) << t.dump();
    EXPECT_EQ(p.results(), std::vector<std::string>{c.text});
  }
}

TEST(LineInput, OverwriteModeShowsTheNormalShapeThatPositioningGave) {
  // Scan lines 0 to 7: the whole cell, which the terminal shows as its block.
  Probe p({"at=,,0,0,7", "read:"});
  auto& t = p.term();
  p.expect_text(1, "? ");
  EXPECT_TRUE(t.wait_until([&] { return t.cursor().visible; })) << t.dump();
  EXPECT_TRUE(last_shape_is_block(t.output()));
  t.send("\r");
  EXPECT_EQ(p.finish(), 0);
}

TEST(LineInput, ShowsThePromptAndTheTextInTheCurrentAttribute) {
  Probe p({"at=18,1", "colours=14,1", "read:Pfad", "P:done"});
  auto& t = p.term();
  p.expect_text(18, "Pfad? ");
  t.send("C:\\");
  p.expect_text(18, "Pfad? C:\\");
  EXPECT_TRUE(t.cursor().visible);
  EXPECT_EQ(t.cursor().column, 10);
  EXPECT_EQ(t.cell(18, 9).fg, 14);
  EXPECT_EQ(t.cell(18, 9).bg, 1);
  t.send(std::string(3, '\x7f'));
  t.send("ok\r");
  ASSERT_EQ(p.finish(), 0);
  t.settle();
  EXPECT_EQ(trimmed(t.row_text(18)), "Pfad? ok");  // removed characters are blanked
  EXPECT_EQ(trimmed(t.row_text(19)), "done");
}

TEST(LineInput, ALongLineWrapsAndScrollsLikePrintedText) {
  Probe p({"at=24,1", "read:", "p:done"});
  auto& t = p.term();
  p.expect_text(24, "? ");
  t.send(std::string(100, 'w') + "\r");
  ASSERT_EQ(p.finish(), 0);
  t.settle();
  EXPECT_EQ(t.row_text(22), "? " + std::string(78, 'w')) << t.dump();
  EXPECT_EQ(trimmed(t.row_text(23)), std::string(22, 'w'));
  EXPECT_EQ(trimmed(t.row_text(24)), "done");
}

// From row 25, which never scrolls, the line takes its 255 characters and goes on at the
// bottom of the viewport, as text printed there does.
TEST(LineInput, ALineBegunOnRow25WrapsLikePrintedText) {
  std::string typed;
  for (int i = 0; i < 200; ++i) typed += static_cast<char>('a' + i % 26);
  Probe p({"at=25,1", "read:", "p:done"});
  auto& t = p.term();
  p.expect_text(25, "? ");
  t.send(typed + "\r");
  ASSERT_EQ(p.finish(), 0);
  ASSERT_EQ(p.results().size(), 1u);
  EXPECT_EQ(p.results()[0], typed);
  t.settle();
  EXPECT_EQ(t.row_text(25), "? " + typed.substr(0, 78)) << t.dump();
  EXPECT_EQ(t.row_text(22), typed.substr(78, 80)) << t.dump();
  EXPECT_EQ(trimmed(t.row_text(23)), typed.substr(158));
  EXPECT_EQ(trimmed(t.row_text(24)), "done");

  // Its longest is 255 characters there too.
  Probe q({"at=25,1", "read:"});
  q.expect_text(25, "? ");
  q.term().send(std::string(256, 'x') + "\r");
  ASSERT_EQ(q.finish(), 0);
  ASSERT_EQ(q.results().size(), 1u);
  EXPECT_EQ(q.results()[0], std::string(255, 'x'));
  EXPECT_NE(q.term().output().find('\a'), std::string::npos);
}

TEST(LineInput, ARefusedLineIsAskedForAgainBelowTheMessage) {
  Probe p({"read:P"});
  auto& t = p.term();
  p.expect_text(1, "P? ");
  t.send("C:\\A,B\r");
  p.expect_text(3, "Korrigieren Sie die Eingabe");
  p.expect_text(4, "P? ");
  t.send("C:\\A\r");
  ASSERT_EQ(p.finish(), 0);
  EXPECT_EQ(p.results(), std::vector<std::string>{"C:\\A"});
  t.settle();
  EXPECT_EQ(trimmed(t.row_text(1)), "P? C:\\A,B");
  EXPECT_EQ(trimmed(t.row_text(3)), "Korrigieren Sie die Eingabe");
  EXPECT_EQ(trimmed(t.row_text(4)), "P? C:\\A");
}

TEST(LineInput, TextAfterAClosingQuoteIsRefused) {
  Probe p({"read:"});
  p.expect_text(1, "? ");
  p.term().send("\"a\" b\r");
  p.expect_text(3, "Korrigieren Sie die Eingabe");
  p.term().send("\"a\"\r");
  ASSERT_EQ(p.finish(), 0);
  EXPECT_EQ(p.results(), std::vector<std::string>{"a"});
}

TEST(LineInput, CtrlTSwitchesTheFunctionKeyLine) {
  const std::string key_line =
      "1       2       3       4       5       6       7       8       9       10      ";
  Probe p({"colours=0,7", "read:", "clear", "wait=0"});
  auto& t = p.term();
  p.expect_text(1, "? ");
  // Each look once the program waits for the next key: the screen is then drawn in full.
  ASSERT_TRUE(t.send_read("\x14")) << t.dump();
  ASSERT_TRUE(t.wait_for_key_wait()) << t.dump();
  EXPECT_EQ(t.row_text(25), key_line) << t.dump();
  EXPECT_EQ(t.cell(25, 2).bg, 7);
  ASSERT_TRUE(t.send_read("\x14")) << t.dump();
  ASSERT_TRUE(t.wait_for_key_wait()) << t.dump();
  EXPECT_EQ(trimmed(t.row_text(25)), "") << t.dump();
  ASSERT_TRUE(t.send_read("\x14\r")) << t.dump();
  // The line stays through a clear, and goes at the end.
  ASSERT_TRUE(t.wait_for_key_wait()) << t.dump();
  EXPECT_EQ(trimmed(t.row_text(1)), "") << t.dump();
  EXPECT_EQ(t.row_text(25), key_line) << t.dump();
  t.send("k");
  ASSERT_EQ(p.finish(), 0);
  t.settle();
  EXPECT_EQ(trimmed(t.row_text(25)), "");
}

TEST(LineInput, PositioningToRow25WhileTheKeyLineIsShownIsError5) {
  Probe p({"read:", "at=25,1"});
  auto& t = p.term();
  p.expect_text(1, "? ");
  t.send("\x14\r");
  EXPECT_TRUE(t.wait_for_text("Unzulässiger Funktionsaufruf in Modul VERLINO  an Adresse ")) << t.dump();
  EXPECT_TRUE(t.wait_for_text("Beliebige Taste zum Fortsetzen drücken")) << t.dump();
  // Keys typed before the prompt's pause is over do not answer it: the key goes once it waits.
  EXPECT_TRUE(t.wait_for_key_wait()) << t.dump();
  t.send("k");
  EXPECT_EQ(p.finish(), 1);
}

TEST(LineInput, CtrlCAndCtrlBreakEndTheProgramAfterInterrupted) {
  // Ctrl+C, and Ctrl+Break as a terminal with the kitty keyboard protocol sends it.
  for (const std::string key : {"\x03", "\x1b[57362;5u"}) {
    Probe p({"p:before", "read:", "P:after"});
    auto& t = p.term();
    p.expect_text(1, "before? ");
    t.send("ab" + key);
    EXPECT_TRUE(t.wait_for_text(1, "before? ab*Unterbrochen*")) << t.dump();
    EXPECT_TRUE(t.wait_for_text("Beliebige Taste zum Fortsetzen drücken")) << t.dump();
    EXPECT_TRUE(t.wait_for_key_wait()) << t.dump();
    t.send("k");
    EXPECT_EQ(p.finish(), 1);
    EXPECT_TRUE(p.results().empty());
    t.settle();
    EXPECT_FALSE(t.wait_for_text("after", 0ms));
  }
}

TEST(LineInput, TheCursorShowsOnlyWhileALineIsReadInTheShapeOfItsMode) {
  Probe p({"p:x", "poll", "read:", "poll", "at=,,1", "poll"});
  auto& t = p.term();
  p.expect_text(1, "x");
  ASSERT_TRUE(t.wait_for_key_wait()) << t.dump();  // all drawn that goes before the wait
  EXPECT_FALSE(t.cursor().visible);
  t.send("k");
  p.expect_text(1, "x? ");
  ASSERT_TRUE(t.wait_for_key_wait()) << t.dump();
  EXPECT_TRUE(t.cursor().visible);
  // The shapes as the terminal is told them (DECSCUSR): underline, then the block in
  // insert mode, and the underline again.
  const std::size_t before_insert = t.output().size();
  t.send("\x1b[2~");
  EXPECT_TRUE(t.wait_until([&] { return t.output().find("\x1b[2 q", before_insert) != std::string::npos; }));
  const std::size_t before_overwrite = t.output().size();
  t.send("\x1b[2~");
  EXPECT_TRUE(
      t.wait_until([&] { return t.output().find("\x1b[4 q", before_overwrite) != std::string::npos; }));
  t.send("\r");
  EXPECT_TRUE(t.wait_until([&] { return !t.cursor().visible; })) << t.dump();
  t.send("k");
  EXPECT_TRUE(t.wait_until([&] { return t.cursor().visible; })) << t.dump();
  t.send("k");
  EXPECT_EQ(p.finish(), 0);
}

TEST(LineInput, RedirectedInputGivesItsLines) {
  auto p = Probe::shell("printf 'C:\\\\X\\r\\nnext\\nlast' | $PROBE read: read: read: read:");
  EXPECT_EQ(p->finish(), 0);
  // The last line has no end: the input runs out while it is edited, which ends the program.
  EXPECT_EQ(p->results(), (std::vector<std::string>{"C:\\X", "next"}));
}

}  // namespace
}  // namespace console_test
