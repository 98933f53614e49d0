#include "platform/pc/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pc {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::vector<Key> decode(std::string_view bytes, bool byte_by_byte = false) {
  KeyDecoder d;
  const auto t = Clock::now();
  if (byte_by_byte) {
    for (char c : bytes) d.feed(std::string_view(&c, 1), t);
  } else {
    d.feed(bytes, t);
  }
  d.settle(t + 1s);
  std::vector<Key> keys;
  while (auto k = d.next()) keys.push_back(*k);
  return keys;
}

std::string show(const std::vector<Key>& keys) {
  std::string s;
  for (Key k : keys) s += "{" + std::to_string(k.code) + "," + std::to_string(k.scan) + "} ";
  return s;
}

struct KeyCase {
  const char* name;
  Key key;
  std::vector<std::string> sequences;  // as xterm, VT220/tmux, the Linux console, rxvt, kitty send it
};

const std::vector<KeyCase>& key_cases() {
  static const std::vector<KeyCase> cases = {
      {"F1", {0, 59}, {"\x1bOP", "\x1b[11~", "\x1b[[A", "\x1b[P"}},
      {"F2", {0, 60}, {"\x1bOQ", "\x1b[12~", "\x1b[[B", "\x1b[Q"}},
      {"F3", {0, 61}, {"\x1bOR", "\x1b[13~", "\x1b[[C"}},
      {"F4", {0, 62}, {"\x1bOS", "\x1b[14~", "\x1b[[D", "\x1b[S"}},
      {"F5", {0, 63}, {"\x1b[15~", "\x1b[[E"}},
      {"F10", {0, 68}, {"\x1b[21~"}},
      {"F11", {0, 133}, {"\x1b[23~"}},
      {"F12", {0, 134}, {"\x1b[24~"}},
      {"Shift+F1", {0, 84}, {"\x1b[1;2P", "\x1bO2P", "\x1bO1;2P"}},
      {"Shift+F3", {0, 86}, {"\x1b[1;2R", "\x1b[13;2~", "\x1b[25~"}},
      {"Shift+F6", {0, 89}, {"\x1b[17;2~", "\x1b[29~"}},
      {"Shift+F10", {0, 93}, {"\x1b[21;2~", "\x1b[34~"}},
      {"Ctrl+F5", {0, 98}, {"\x1b[15;5~", "\x1b[15^"}},
      {"Ctrl+F1", {0, 94}, {"\x1b[1;5P", "\x1b[11^"}},
      {"Alt+F1", {0, 104}, {"\x1b[1;3P"}},
      {"Alt+F10", {0, 113}, {"\x1b[21;3~"}},
      {"Shift+F11", {0, 135}, {"\x1b[23;2~", "\x1b[23$"}},
      {"Shift+F12", {0, 136}, {"\x1b[24;2~", "\x1b[24$"}},
      {"Ctrl+F12", {0, 138}, {"\x1b[24;5~", "\x1b[24^"}},
      {"Alt+F12", {0, 140}, {"\x1b[24;3~"}},
      {"Up", {0, 72}, {"\x1b[A", "\x1bOA"}},
      {"Down", {0, 80}, {"\x1b[B", "\x1bOB"}},
      {"Right", {0, 77}, {"\x1b[C", "\x1bOC"}},
      {"Left", {0, 75}, {"\x1b[D", "\x1bOD"}},
      {"Shift+Up", {0, 72}, {"\x1b[1;2A", "\x1b[a"}},
      {"Home", {0, 71}, {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"}},
      {"End", {0, 79}, {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~"}},
      {"Ins", {0, 82}, {"\x1b[2~", "\x1b[57425u"}},
      {"Del", {0, 83}, {"\x1b[3~"}},
      {"PgUp", {0, 73}, {"\x1b[5~"}},
      {"PgDn", {0, 81}, {"\x1b[6~"}},
      {"Ctrl+Left", {0, 115}, {"\x1b[1;5D", "\x1bOd", "\x1b[57417;5u"}},
      {"Ctrl+Right", {0, 116}, {"\x1b[1;5C", "\x1bOc"}},
      {"Ctrl+End", {0, 117}, {"\x1b[1;5F", "\x1b[4;5~", "\x1b[8^"}},
      {"Ctrl+PgDn", {0, 118}, {"\x1b[6;5~", "\x1b[6^"}},
      {"Ctrl+Home", {0, 119}, {"\x1b[1;5H", "\x1b[1;5~", "\x1b[7^"}},
      {"Ctrl+PgUp", {0, 132}, {"\x1b[5;5~", "\x1b[5^"}},
      {"Shift+Tab", {0, 15}, {"\x1b[Z", "\x1b[9;2u"}},
      {"Tab", {9, 15}, {"\t", "\x1b[9u"}},
      {"Enter", {13, 28}, {"\r", "\x1bOM", "\x1b[13u", "\x1b[57414u"}},
      {"Esc", {27, 1}, {"\x1b[27u"}},
      {"Backspace", {8, 14}, {"\x7f", "\x08", "\x1b[127u"}},
      {"Ctrl+C", {3, 46}, {"\x03", "\x1b[99;5u", "\x1b[27;5;99~"}},
      {"Ctrl+Z", {26, 44}, {"\x1a"}},
      {"Ctrl+2", {0, 3}, {std::string(1, '\0'), "\x1b[50;5u"}},
      {"Alt+X", {0, 45}, {"\x1bx", "\x1bX", "\x1b[120;3u"}},
      {"Alt+Q", {0, 16}, {"\x1bq"}},
      {"Alt+L", {0, 38}, {"\x1bl"}},
      {"Alt+M", {0, 50}, {"\x1bm"}},
      {"Alt+1",
       {0, 120},
       {"\x1b"
        "1",
        "\x1b[49;3u"}},
      {"Alt+0",
       {0, 129},
       {"\x1b"
        "0"}},
      {"Alt+-", {0, 130}, {"\x1b-"}},
      {"Alt+=", {0, 131}, {"\x1b="}},
      {"Alt+Backspace", {0, 14}, {"\x1b\x7f"}},
      {"keypad 7", {'7', 71}, {"\x1bOw", "\x1b[57406u"}},
      {"keypad 0", {'0', 82}, {"\x1bOp"}},
      {"keypad +", {'+', 78}, {"\x1bOk", "\x1b[57413u"}},
      {"keypad -", {'-', 74}, {"\x1bOm"}},
      {"keypad *", {'*', 55}, {"\x1bOj"}},
      {"keypad /", {'/', 53}, {"\x1bOo"}},
      {"Ctrl+Break", {0, 0}, {"\x1b[57362;5u"}},
      {"Ctrl+PrtSc", {0, 114}, {"\x1b[57361;5u"}},
      {"a", {'a', 30}, {"a", "\x1b[97u"}},
      {"A", {'A', 30}, {"A", "\x1b[97;2u", "\x1b[97;2;65u"}},
      {"5", {'5', 6}, {"5"}},
      {"blank", {' ', 57}, {" "}},
      {"ä", {0x84, 0}, {"\xC3\xA4", "\x1b[228u"}},
      {"Ö", {0x99, 0}, {"\xC3\x96", "\x1b[246;2;214u"}},
      {"ü", {0x81, 0}, {"\xC3\xBC"}},
      {"ß", {0xE1, 0}, {"\xC3\x9F"}},
      {"½", {0xAB, 0}, {"\xC2\xBD"}},
      {"═", {0xCD, 0}, {"\xE2\x95\x90"}},
  };
  return cases;
}

TEST(KeyDecoder, EveryTerminalsSequenceGivesTheBiosKey) {
  for (const KeyCase& c : key_cases()) {
    for (const std::string& seq : c.sequences) {
      for (bool byte_by_byte : {false, true}) {
        const auto keys = decode(seq, byte_by_byte);
        EXPECT_EQ(keys, std::vector<Key>{c.key})
            << c.name << " from " << testing::PrintToString(seq) << (byte_by_byte ? " byte by byte" : "")
            << ": " << show(keys);
      }
    }
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheDelayUnlessTheRestIsAlreadyThere) {
  KeyDecoder d;
  const auto t = Clock::now();
  d.feed("\x1b", t);
  EXPECT_EQ(d.next(), std::nullopt);
  ASSERT_TRUE(d.deadline());
  EXPECT_EQ(*d.deadline(), t + 30ms);
  d.settle(t + 29ms);
  EXPECT_EQ(d.next(), std::nullopt);
  d.settle(t + 30ms);
  EXPECT_EQ(d.next(), (Key{27, 1}));
  EXPECT_FALSE(d.deadline());

  // ESC ESC waits too, and is one Esc when nothing follows.
  KeyDecoder twice;
  twice.feed("\x1b\x1b", t);
  EXPECT_EQ(twice.next(), std::nullopt);
  twice.settle(t + 30ms);
  EXPECT_EQ(twice.next(), (Key{27, 1}));
  EXPECT_EQ(twice.next(), std::nullopt);

  // An ESC that waited out its delay unread is Esc, whatever is read after it.
  KeyDecoder late;
  late.feed("\x1b", t);
  late.feed("x", t + 31ms);
  EXPECT_EQ(late.next(), (Key{27, 1}));
  EXPECT_EQ(late.next(), (Key{'x', 45}));

  // The delay is the decoder's setting.
  KeyDecoder slow(100ms);
  slow.feed("\x1b", t);
  slow.settle(t + 99ms);
  EXPECT_EQ(slow.next(), std::nullopt);
  slow.feed("[B", t + 99ms);
  EXPECT_EQ(slow.next(), (Key{0, 80}));
}

// What terminals send for Alt with a key: ESC and that key, within the delay.
TEST(KeyDecoder, EscBeforeAKeyIsItsAltForm) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
    bool key_down_only;  // a key went down that the PC does not have
  };
  const Case cases[] = {
      {"Alt+Enter", "\x1b\r", {{0, 28}}, false},
      {"Alt+Tab", "\x1b\t", {{0, 165}}, false},
      {"Alt+Backspace", "\x1b\x08", {{0, 14}}, false},
      {"Ctrl+Alt+X", "\x1b\x18", {}, true},
      {"Ctrl+Alt+Space", std::string("\x1b\0", 2), {}, true},
      {"Alt+ä", "\x1b\xC3\xA4", {}, true},
      {"Alt+€", "\x1b\xE2\x82\xAC", {}, true},
      {"rxvt's Alt+Up", "\x1b\x1b[A", {{0, 152}}, false},
      {"rxvt's Alt+Ctrl+Left", "\x1b\x1bOd", {{0, 155}}, false},
      {"rxvt's Alt+Del", "\x1b\x1b[3~", {{0, 163}}, false},
      {"rxvt's Alt+F1", "\x1b\x1b[11~", {{0, 104}}, false},
      {"Esc twice, then a character", "\x1b\x1bq", {{27, 1}, {'q', 16}}, false},
      {"Esc, Esc twice", "\x1b\x1b\x1b", {{27, 1}, {27, 1}}, false},
  };
  for (const Case& c : cases) {
    for (bool byte_by_byte : {false, true}) {
      KeyDecoder d;
      const auto t = Clock::now();
      if (byte_by_byte) {
        for (char b : c.bytes) d.feed(std::string_view(&b, 1), t);
      } else {
        d.feed(c.bytes, t);
      }
      d.settle(t + 1s);
      std::vector<Key> keys;
      while (auto k = d.next()) keys.push_back(*k);
      EXPECT_EQ(keys, c.keys) << c.name << (byte_by_byte ? " byte by byte" : "") << ": " << show(keys);
      EXPECT_EQ(d.take_modifier_press(), c.key_down_only) << c.name;
    }
  }
}

// A typed character whose CP437 code is a control code is that character, with scan code 0
// as for a character typed by its code; the control keys keep their own keys.
TEST(KeyDecoder, CharactersWithAControlCodeAreCharacters) {
  struct Case {
    const char* typed;
    Key key;
  };
  const Case cases[] = {
      {"§", {0x15, 0}}, {"¶", {0x14, 0}},     {"←", {0x1B, 0}},     {"♪", {0x0D, 0}}, {"☺", {0x01, 0}},
      {"⌂", {0x7F, 0}}, {"\x15", {0x15, 22}}, {"\x14", {0x14, 20}}, {"\r", {13, 28}}, {"\x7f", {8, 14}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.typed), std::vector<Key>{c.key}) << c.typed;
}

TEST(KeyDecoder, UnknownAndBrokenSequencesAreDroppedWhole) {
  struct Case {
    std::string bytes;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"\x1b[99~z", {{'z', 44}}},
      {"\x1b[200~z\x1b[201~", {{'z', 44}}},  // paste markers
      {"\x1b[<0;10;5Mz", {{'z', 44}}},       // a mouse report
      {"\x1b]0;title\x07z", {{'z', 44}}},    // a string to BEL
      {"\x1bP1$r0m\x1b\\z", {{'z', 44}}},    // a string to ESC \ .
      {"\x1b[12;40Rz", {{'z', 44}}},         // a cursor report nobody asked for
      {"\x1b[1;\x03", {{3, 46}}},            // cut by a control byte
      {"\x1b[1;5\x1b[B", {{0, 80}}},         // cut by the next sequence
      {"\x1bO\x01", {{1, 30}}},
      {"\x1b[57441u\x1b[57441;1:3u", {}},      // a modifier pressed and released
      {"\x1b[97;1:3u", {}},                    // a release
      {"\x1b[?62;22cz\x1b[?1u", {{'z', 44}}},  // replies
      {"\xC3z", {{'z', 44}}},                  // broken UTF-8
      {"\xE2\x82\xAC", {}},                    // the euro sign: no CP437 glyph
      {"\x1b[", {{0, 26}}},                    // nothing followed: Alt+[
      {"\x1bO", {{0, 24}}},                    // Alt+O
      {"\x1bP", {{0, 25}}},                    // Alt+P
  };
  for (const Case& c : cases) {
    const auto keys = decode(c.bytes);
    EXPECT_EQ(keys, c.keys) << testing::PrintToString(c.bytes) << ": " << show(keys);
  }
}

TEST(KeyDecoder, TellsDroppedCharactersModifierPressesAndReplies) {
  KeyDecoder d;
  const auto t = Clock::now();
  d.feed("\xE2\x82\xAC", t);
  EXPECT_TRUE(d.take_dropped_character());
  EXPECT_FALSE(d.take_dropped_character());
  d.feed("\xC3\xA4", t);
  EXPECT_FALSE(d.take_dropped_character());

  d.feed("\x1b[57441;2:3u", t);  // released only
  EXPECT_FALSE(d.take_modifier_press());
  for (const char* press : {"\x1b[57441u", "\x1b[57442;5u", "\x1b[57443;3:1u", "\x1b[57447;2:2u"}) {
    d.feed(press, t);
    EXPECT_TRUE(d.take_modifier_press()) << testing::PrintToString(std::string(press));
    EXPECT_FALSE(d.take_modifier_press());
  }

  d.feed("\x1b[?1u\x1b[?62;22c", t);
  EXPECT_TRUE(d.take_kitty_flags_reply());
  EXPECT_TRUE(d.take_device_attributes_reply());
  EXPECT_FALSE(d.take_kitty_flags_reply());

  // While a cursor report is awaited, ESC [ 1 ; 2 R is one; afterwards Shift+F3 again.
  d.expect_cursor_report(t + 1s);
  d.feed("\x1b[1;2R", t);
  EXPECT_EQ(d.take_cursor_report(), (Position{1, 2}));
  d.feed("\x1b[1;2R", t);
  EXPECT_EQ(d.take_cursor_report(), std::nullopt);
  d.expect_cursor_report(t + 1s);
  d.feed("\x1b[1;2R", t + 2s);
  EXPECT_EQ(d.take_cursor_report(), std::nullopt);
  std::vector<Key> keys;
  while (auto k = d.next()) keys.push_back(*k);
  EXPECT_EQ(keys, (std::vector<Key>{{0x84, 0}, {0, 86}, {0, 86}}));

  // An Esc typed just before a reply (while a child ran, so both wait in one read) stays
  // the Esc key, and the reply is still one.
  d.expect_cursor_report(t + 1s);
  d.feed("\x1b\x1b[23;68R", t);
  EXPECT_EQ(d.take_cursor_report(), (Position{23, 68}));
  d.feed("\x1b\x1b[?62;22c\x1b\x1b[?1u", t);
  EXPECT_TRUE(d.take_device_attributes_reply());
  EXPECT_TRUE(d.take_kitty_flags_reply());
  keys.clear();
  while (auto k = d.next()) keys.push_back(*k);
  EXPECT_EQ(keys, (std::vector<Key>{{27, 1}, {27, 1}, {27, 1}}));
}

TEST(KeyDecoder, ClearDropsKeysAndUnfinishedSequences) {
  KeyDecoder d;
  const auto t = Clock::now();
  d.feed("ab\x1b[1;", t);
  EXPECT_EQ(d.queued(), 2u);
  d.clear();
  EXPECT_EQ(d.queued(), 0u);
  EXPECT_FALSE(d.deadline());
  d.feed("5D", t);
  EXPECT_EQ(d.next(), (Key{'5', 6}));
}

// A terminal in a single-byte set sends a typed character as its byte there: the character
// that CP437 has for it, or a drop (with its beep) where CP437 lacks it.
TEST(KeyDecoder, ABytesCharacterInTheTerminalsSet) {
  struct Case {
    const char* charset;
    const char* typed;
    std::vector<Key> keys;
    bool dropped;
  };
  const Case cases[] = {
      {"ISO-8859-1", "\xE4\xDF", {{0x84, 0}, {0xE1, 0}}, false},  // ä ß
      {"ISO-8859-15",
       "\xA4"
       "a",
       {{'a', 30}},
       true},                                                     // € has no CP437 glyph
      {"ISO-8859-1", "\x1b[A\xFC", {{0, 72}, {0x81, 0}}, false},  // Up, ü
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const host::TerminalCharset charset(c.charset);
    KeyDecoder d(30ms, &charset);
    d.feed(c.typed, Clock::now());
    std::vector<Key> keys;
    while (auto k = d.next()) keys.push_back(*k);
    EXPECT_EQ(keys, c.keys) << show(keys);
    EXPECT_EQ(d.take_dropped_character(), c.dropped);
  }
}

// The repeats of the key last taken that came in the same read go; a key of its own, or the
// same key in a later read (typed again), stays.
TEST(KeyDecoder, DropRepeatsDropsOnlyTheLastKeysRepeatsOfItsRead) {
  struct Case {
    const char* what;
    std::vector<std::string> reads;
    std::vector<Key> left;
  };
  const Key enter{13, 28}, three{'3', 4};
  const Case cases[] = {
      {"five Enters in one read", {"\r\r\r\r\r"}, {}},
      {"Enter, its repeats, then 3, then Enter", {"\r\r\r3\r"}, {three, enter}},
      {"Enter typed again later", {"\r", "\r"}, {enter}},
      {"nothing after it", {"\r"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyDecoder d;
    for (const std::string& read : c.reads) d.feed(read, Clock::now());
    ASSERT_EQ(d.next(), enter);
    d.drop_repeats();
    std::vector<Key> left;
    while (auto k = d.next()) left.push_back(*k);
    EXPECT_EQ(left, c.left) << show(left);
  }
}

// Random bytes, cut sequences, broken UTF-8 and random chunking: the decoder neither
// crashes nor hangs nor grows, and decodes a clean key afterwards.
TEST(KeyDecoder, SurvivesAMillionRandomInputs) {
  std::mt19937 rng(20261223);
  std::vector<std::string> pieces;
  for (const KeyCase& c : key_cases())
    for (const std::string& s : c.sequences) pieces.push_back(s);
  for (const char* s : {"\x1b[", "\x1bO", "\x1b]", "\x1bP", "\xC3", "\xE2\x95", "\xF0\x9F\x98\x80", "\x1b[?",
                        "\x1b[1;2R", "\x1b[57441u", "\x1b", "\x9b", "\xff"})
    pieces.push_back(s);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };

  KeyDecoder d;
  auto t = Clock::now();
  std::string input;
  std::size_t max_pending = 0, max_queued = 0;
  for (int i = 0; i < 1'000'000; ++i) {
    input.clear();
    switch (pick(4)) {
      case 0:  // random bytes
        for (std::size_t n = 1 + pick(8); n > 0; --n) input += static_cast<char>(pick(256));
        break;
      case 1: {  // a sequence cut short
        const std::string& s = pieces[pick(pieces.size())];
        input = s.substr(0, 1 + pick(s.size()));
        break;
      }
      case 2:  // a long run of parameters
        input = "\x1b[";
        for (std::size_t n = pick(200); n > 0; --n) input += "0123456789;:"[pick(12)];
        break;
      default: input = pieces[pick(pieces.size())];
    }
    // In random chunks, at random times.
    for (std::size_t at = 0; at < input.size();) {
      const std::size_t n = 1 + pick(input.size() - at);
      d.feed(std::string_view(input).substr(at, n), t);
      at += n;
      if (pick(3) == 0) t += std::chrono::milliseconds(pick(40));
      d.settle(t);
    }
    max_pending = std::max(max_pending, d.pending_bytes());
    max_queued = std::max(max_queued, d.queued());
    if (pick(4) == 0) d.expect_cursor_report(t + 5ms);
    while (d.next()) {
    }
    d.take_modifier_press();
    d.take_dropped_character();
    d.take_cursor_report();
  }
  EXPECT_LE(max_pending, 64u);
  EXPECT_LE(max_queued, 1000u);
  t += 1s;
  d.settle(t);
  while (d.next()) {
  }
  d.feed("\x1bOP", t);
  EXPECT_EQ(d.next(), (Key{0, 59}));
  d.feed("q", t);
  EXPECT_EQ(d.next(), (Key{'q', 16}));
  EXPECT_EQ(d.next(), std::nullopt);
}

}  // namespace
}  // namespace pc
