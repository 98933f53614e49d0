#include "platform/cp437/cp437.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/cp437_chart.h"

namespace cp437 {
namespace {

std::string hex(int byte) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string("0x") + digits[byte >> 4] + digits[byte & 15];
}

TEST(Cp437, EveryByteBecomesItsGlyphAndTheGlyphTheByte) {
  const auto glyphs = test_support::cp437_glyphs();
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(to_utf8_glyphs(byte), glyphs[b]) << hex(b);
    // Byte 0 shows as a blank, and a blank is 0x20.
    EXPECT_EQ(from_utf8(glyphs[b], '?'), b == 0 ? " " : byte) << hex(b);
  }
  EXPECT_EQ(to_utf8_glyphs(test_support::every_byte()), test_support::kCp437Chart);
}

TEST(Cp437, TextForTheHostKeepsControlsAndTextForTheTerminalOnlyItsOwn) {
  const auto glyphs = test_support::cp437_glyphs();
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const bool control = b < 0x20 || b == 0x7F;
    EXPECT_EQ(to_utf8_text(byte), control ? byte : glyphs[b]) << hex(b);
    const bool meant = b == '\r' || b == '\n' || b == '\t' || b == '\a';
    EXPECT_EQ(to_terminal_text(byte), meant ? byte : glyphs[b]) << hex(b);
  }
  bool lossy = true;
  EXPECT_EQ(from_utf8(to_utf8_text(test_support::every_byte()), '?', &lossy), test_support::every_byte());
  EXPECT_FALSE(lossy);
}

TEST(Cp437, BrokenUtf8GivesOneReplacementPerByteAndSaysSo) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string cp437;  // with '?' as the replacement
  };
  const Case cases[] = {
      {"clean text", "Grüße ░",
       "Gr\x81\xE1"
       "e \xB0"},
      {"a character that CP437 lacks", "1 €", "1 ?"},
      {"U+FFFD written out", "\xEF\xBF\xBD", "?"},
      {"an overlong slash in two bytes", "\xC0\xAFz", "??z"},
      {"an overlong slash in three bytes", "\xE0\x80\xAFz", "???z"},
      {"overlong in four bytes", "\xF0\x80\x80\xAF", "????"},
      {"a surrogate", "a\xED\xA0\x80z", "a???z"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"never a lead byte", "\xF8\xFF", "??"},
      {"a stray continuation byte", "a\x80z", "a?z"},
      {"a sequence broken off by a letter",
       "\xE2\x94"
       "A",
       "??A"},
      {"a sequence cut off at the end", "ok\xE2\x94", "ok??"},
      {"a lead byte alone at the end", "ok\xC3", "ok?"},
  };
  for (const Case& c : cases) {
    bool lossy = false;
    EXPECT_EQ(from_utf8(c.utf8, '?', &lossy), c.cp437) << c.what;
    EXPECT_EQ(lossy, c.cp437 != from_utf8(c.utf8, 0)) << c.what;
    // Without a replacement, what cannot be shown is left out.
    std::string kept = c.cp437;
    if (c.what != std::string("clean text")) std::erase(kept, '?');
    EXPECT_EQ(from_utf8(c.utf8, 0), kept) << c.what;
  }
  bool lossy = true;
  EXPECT_EQ(from_utf8("", '?', &lossy), "");
  EXPECT_FALSE(lossy);
}

TEST(Cp437, TypedCharactersFindTheirBytes) {
  const struct {
    char32_t code_point;
    int byte;
  } cases[] = {
      {U'\r', '\r'}, {0x1B, 0x1B}, {0x7F, 0x7F},                // typed controls keep their codes
      {U'ß', 0xE1},  {U'β', 0xE1}, {U'µ', 0xE6}, {U'μ', 0xE6},  // one byte for two letters
      {U'☺', 0x01},  {U'⌂', 0x7F}, {U'■', 0xFE}, {U'€', -1},   {U'日', -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(from_code_point(c.code_point), c.byte) << static_cast<unsigned>(c.code_point);
}

TEST(Cp437, DecodingWaitsForTheRestOfASequenceOnlyWhileItMayStillCome) {
  const struct {
    const char* what;
    std::string in;
    std::size_t taken;
    char32_t code_point;
  } cases[] = {
      {"ASCII", "a", 1, U'a'},
      {"two bytes", "\xC3\xA4z", 2, U'ä'},
      {"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
      {"the start of three", "\xE2\x94", 0, 0xFFFD},
      {"broken off",
       "\xE2\x94"
       "A",
       2, 0xFFFD},
      {"a stray continuation byte", "\x80", 1, 0xFFFD},
      {"a surrogate", "\xED\xA0\x80", 3, 0xFFFD},
  };
  for (const auto& c : cases) {
    char32_t code_point = 0;
    EXPECT_EQ(decode_utf8(c.in, code_point), c.taken) << c.what;
    EXPECT_EQ(code_point, c.code_point) << c.what;
  }
}

}  // namespace
}  // namespace cp437
