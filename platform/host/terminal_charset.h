// The character set in which text reaches the user's terminal: the locale's (LC_ALL,
// LC_CTYPE, LANG, as the C library reads them), or the one that VERLINO_CHARSET names.
//
// Where it is UTF-8, every glyph goes as its UTF-8, as the system always wrote. Otherwise
// each glyph goes in that set where the set has it (the umlauts in ISO-8859-1 and -15),
// the single and double lines and corners and a few signs through the terminal's
// line-drawing set (DEC special graphics, switched in with ESC ( 0 and out with ESC ( B),
// and anything else as "?": one cell for each glyph, so that every cell stays where it
// was. The C and POSIX locales are ASCII with line drawing.
//
// The keys that such a terminal sends for typed characters are its bytes in that set too.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// Switches the terminal's normal character set back in, in place of its line-drawing set.
inline constexpr char kNormalSet[] = "\x1b(B";

class TerminalCharset {
 public:
  // `name` as iconv knows it ("ISO-8859-15", "ANSI_X3.4-1968"); one that iconv does not
  // know counts as ASCII.
  explicit TerminalCharset(std::string_view name);

  bool utf8() const { return utf8_; }

  // Appends what shows the glyph of the CP437 byte `b` in one cell. `line_drawing` says
  // whether the line-drawing set is switched in on the terminal, and is kept up to date.
  void append_glyph(std::string& out, std::uint8_t b, bool& line_drawing) const;
  // Appends the bytes that end the line-drawing set when it is switched in.
  static void end_line_drawing(std::string& out, bool& line_drawing);

  // UTF-8 text as the terminal is to get it: each character as append_glyph shows the
  // CP437 glyph that it is ("?" for one that CP437 lacks), control characters as they are;
  // it ends in the terminal's normal set.
  std::string text(std::string_view utf8) const;

  // The character that a byte from 0x80 up stands for when a terminal in this set sends it
  // (a key typed): its code point, or 0 where the byte alone is none. UTF-8: always 0.
  char32_t typed(std::uint8_t b) const { return b >= 0x80 ? typed_[b - 0x80] : 0; }

 private:
  bool utf8_;
  std::array<std::string, 256> in_set_;  // each glyph in the set; empty where the set lacks it
  std::array<char, 256> line_drawing_;   // its character in the line-drawing set; 0 none
  std::array<char32_t, 128> typed_{};    // the characters of the bytes 0x80 to 0xFF; 0 none
};

// The terminal's character set, found once.
const TerminalCharset& terminal_charset();

}  // namespace host
