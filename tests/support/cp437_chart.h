// The PC's character set as its manuals chart it, written here as the glyphs themselves,
// sixteen a row: what a test holds the system's screen and conversions to. Kept apart from
// the system's own table, so that a wrong glyph there fails a test.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace test_support {

// The 256 glyphs in byte order, as UTF-8. Byte 0 shows as a blank, 0xFF as a no-break space.
inline constexpr std::string_view kCp437Chart =
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"        // 0x00
    "►◄↕‼¶§▬↨↑↓→←∟↔▲▼"        // 0x10
    " !\"#$%&'()*+,-./"       // 0x20
    "0123456789:;<=>?"        // 0x30
    "@ABCDEFGHIJKLMNO"        // 0x40
    "PQRSTUVWXYZ[\\]^_"       // 0x50
    "`abcdefghijklmno"        // 0x60
    "pqrstuvwxyz{|}~⌂"        // 0x70
    "ÇüéâäàåçêëèïîìÄÅ"        // 0x80
    "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"        // 0x90
    "áíóúñÑªº¿⌐¬½¼¡«»"        // 0xA0
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"        // 0xB0
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧"        // 0xC0
    "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"        // 0xD0
    "αßΓπΣσµτΦΘΩδ∞φε∩"        // 0xE0
    "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";  // 0xF0

// Every byte 0-255 once, in order.
inline std::string every_byte() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// Each byte's glyph as UTF-8, cut from the chart.
inline std::array<std::string, 256> cp437_glyphs() {
  std::array<std::string, 256> glyphs;
  std::size_t at = 0;
  for (std::string& glyph : glyphs) {
    const auto lead = static_cast<unsigned char>(kCp437Chart[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    glyph = kCp437Chart.substr(at, length);
    at += length;
  }
  return glyphs;
}

// Each byte's glyph as a Unicode code point, read from the chart.
inline std::array<char32_t, 256> cp437_code_points() {
  std::array<char32_t, 256> code_points{};
  const auto glyphs = cp437_glyphs();
  for (std::size_t b = 0; b < 256; ++b) {
    const std::string& g = glyphs[b];
    const auto lead = static_cast<unsigned char>(g[0]);
    char32_t c = g.size() == 1   ? lead
                 : g.size() == 2 ? lead & 0x1Fu
                 : g.size() == 3 ? lead & 0x0Fu
                                 : lead & 0x07u;
    for (std::size_t k = 1; k < g.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(g[k]) & 0x3Fu);
    code_points[b] = c;
  }
  return code_points;
}

}  // namespace test_support
