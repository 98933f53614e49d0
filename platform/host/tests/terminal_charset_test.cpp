// Text for terminals whose character set is not UTF-8: each glyph in one cell, in the set,
// through the line-drawing set, or as "?".
#include "platform/host/terminal_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/cp437_chart.h"

namespace {

using host::TerminalCharset;

TEST(TerminalCharset, EachGlyphInTheSetThroughLineDrawingOrAsAQuestionMark) {
  struct Case {
    const char* charset;
    const char* utf8;
    const char* sent;
  };
  const Case cases[] = {
      {"ISO-8859-1", "für Größe",
       "f\xFCr Gr\xF6\xDF"
       "e"},
      {"ISO-8859-1", "½ ¼ ¬", "\xBD \xBC \xAC"},
      {"ISO-8859-15", "½ ä", "? \xE4"},  // -15 gave ½ away for œ
      {"ANSI_X3.4-1968", "für", "f?r"},
      // Single and double lines alike, in one switch of the set; back to the normal set
      // before a letter and at the end.
      {"ANSI_X3.4-1968", "╔══╗a│", "\x1b(0lqqk\x1b(Ba\x1b(0x\x1b(B"},
      {"ISO-8859-1", "╠╬╣", "\x1b(0tnu\x1b(B"},
      // The set's own sign before the line-drawing one; the line-drawing one where it has none.
      {"ISO-8859-1", "° ≤", "\xB0 \x1b(0y\x1b(B"},
      {"ANSI_X3.4-1968", "° ▒", "\x1b(0f\x1b(B \x1b(0a\x1b(B"},
      {"ANSI_X3.4-1968", "☺ █ €", "? ? ?"},
      // Line ends, tabs and escape sequences pass as they are.
      {"ANSI_X3.4-1968", "a\r\n\tb\x1b[K", "a\r\n\tb\x1b[K"},
      // A set that iconv does not know is ASCII.
      {"NO-SUCH-SET", "äa", "?a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + c.utf8);
    const TerminalCharset charset(c.charset);
    EXPECT_FALSE(charset.utf8());
    EXPECT_EQ(charset.text(c.utf8), c.sent);
  }
}

// Every one of the 256 glyphs fills exactly one cell, in any set: a single byte, or a
// single byte inside the line-drawing set.
TEST(TerminalCharset, EveryGlyphIsOneCell) {
  for (const char* name : {"ISO-8859-1", "ISO-8859-15", "ANSI_X3.4-1968", "KOI8-R"}) {
    SCOPED_TRACE(name);
    const TerminalCharset charset(name);
    for (int b = 0; b < 256; ++b) {
      std::string out;
      bool line_drawing = false;
      charset.append_glyph(out, static_cast<std::uint8_t>(b), line_drawing);
      if (line_drawing) {
        ASSERT_EQ(out.size(), 4u) << b;
        EXPECT_EQ(out.substr(0, 3), "\x1b(0") << b;
      } else {
        EXPECT_EQ(out.size(), 1u) << b;
      }
    }
  }
}

TEST(TerminalCharset, Utf8IsWrittenAsEver) {
  for (const char* name : {"UTF-8", "utf8"}) {
    const TerminalCharset charset(name);
    EXPECT_TRUE(charset.utf8());
    const std::string glyphs(test_support::kCp437Chart);
    EXPECT_EQ(charset.text(glyphs), glyphs);
    std::string out;
    bool line_drawing = false;
    charset.append_glyph(out, 0xCD, line_drawing);
    EXPECT_EQ(out, "═");
  }
}

}  // namespace
