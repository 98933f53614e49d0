// Code page 437, the PC's character set, and its meeting with the host's UTF-8.
//
// Inside the system every text is a CP437 byte string. The host speaks UTF-8 at the
// terminal, in file names and in messages, so the conversion lives here, once.
// Bytes 0x01-0x1F and 0x7F convert to the PC's pictures for them (smileys, arrows, the
// house), because that is what the PC's screen shows for those codes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cp437 {

// The Unicode code point that the PC shows for each byte. Byte 0 shows as a blank.
inline constexpr std::array<char32_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The byte whose glyph is code point c, or -1 when CP437 has none. Control code points
// below 0x20 and 0x7F map to themselves, so typed control keys keep their codes.
constexpr int from_code_point(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  if (c == 0x03B2) return 0xE1;  // Greek beta: the PC's 0xE1 serves as both ß and β
  if (c == 0x03BC) return 0xE6;  // Greek mu beside the micro sign
  for (int b = 0x80; b < 0x100; ++b)
    if (kGlyphs[static_cast<std::size_t>(b)] == c) return b;
  for (int b = 0x01; b < 0x20; ++b)
    if (kGlyphs[static_cast<std::size_t>(b)] == c) return b;
  if (c == kGlyphs[0x7F]) return 0x7F;
  return -1;
}

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t c);

// The glyphs of CP437 bytes as UTF-8, as a terminal shows them.
std::string to_utf8_glyphs(std::string_view cp437_bytes);

// CP437 bytes as UTF-8 text, keeping 0x00-0x1F and 0x7F as the control characters they
// are: for names and arguments handed to the host, where a byte must stay that byte.
std::string to_utf8_text(std::string_view cp437_bytes);

// CP437 text as a terminal is to show it: every byte as its glyph but the line ends (CR,
// LF), the tab and the bell, which a text means as such. No other byte reaches the
// terminal as a control code, so none starts an escape sequence.
std::string to_terminal_text(std::string_view cp437_text);

// Decodes UTF-8 into CP437. A character that CP437 lacks becomes `replacement`, or is
// left out when `replacement` is 0; an invalid UTF-8 sequence counts as one such
// character per byte. `lossy`, when given, is set when anything was replaced or left out.
std::string from_utf8(std::string_view utf8, char replacement = '?', bool* lossy = nullptr);

// Decodes one UTF-8 sequence at the start of `in`. Returns the bytes that it takes
// (at least 1 when `in` is not empty), or 0 when `in` holds only the beginning of a
// sequence that more bytes may complete. `code_point` is U+FFFD for an invalid sequence.
std::size_t decode_utf8(std::string_view in, char32_t& code_point);

// A string literal written in UTF-8 in the source and stored as CP437 bytes, converted
// at compile time: "Wähle"_cp437. A character that CP437 lacks does not compile.
template <std::size_t N>
struct Literal {
  char bytes[N] = {};
  std::size_t size = 0;

  consteval Literal(const char (&utf8)[N]) {
    std::size_t i = 0;
    while (i + 1 < N) {
      const auto b0 = static_cast<unsigned char>(utf8[i]);
      char32_t c = b0;
      std::size_t len = 1;
      if (b0 >= 0xF0) {
        c = b0 & 0x07u, len = 4;
      } else if (b0 >= 0xE0) {
        c = b0 & 0x0Fu, len = 3;
      } else if (b0 >= 0xC0) {
        c = b0 & 0x1Fu, len = 2;
      }
      for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
      const int b = from_code_point(c);
      if (b < 0) throw "character not in code page 437";
      bytes[size++] = static_cast<char>(b);
      i += len;
    }
  }
  constexpr std::string_view view() const { return {bytes, size}; }
  constexpr operator std::string_view() const { return view(); }
};

}  // namespace cp437

template <cp437::Literal L>
consteval auto operator""_cp437() {
  return L;
}
