#include "platform/host/terminal_charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "platform/cp437/cp437.h"

namespace host {
namespace {

constexpr char kLineDrawingOn[] = "\x1b(0";

// The glyphs that DEC special graphics draws, by their code points: every line and corner
// of CP437 as the single-line shape with the same arms (the set has no double lines), the
// shades as its checkerboard, and the signs it has.
constexpr std::pair<char32_t, char> kLineDrawing[] = {
    {0x2500, 'q'}, {0x2550, 'q'},                                               // ─ ═
    {0x2502, 'x'}, {0x2551, 'x'},                                               // │ ║
    {0x250C, 'l'}, {0x2552, 'l'}, {0x2553, 'l'}, {0x2554, 'l'},                 // ┌ ╒ ╓ ╔
    {0x2510, 'k'}, {0x2555, 'k'}, {0x2556, 'k'}, {0x2557, 'k'},                 // ┐ ╕ ╖ ╗
    {0x2514, 'm'}, {0x2558, 'm'}, {0x2559, 'm'}, {0x255A, 'm'},                 // └ ╘ ╙ ╚
    {0x2518, 'j'}, {0x255B, 'j'}, {0x255C, 'j'}, {0x255D, 'j'},                 // ┘ ╛ ╜ ╝
    {0x251C, 't'}, {0x255E, 't'}, {0x255F, 't'}, {0x2560, 't'},                 // ├ ╞ ╟ ╠
    {0x2524, 'u'}, {0x2561, 'u'}, {0x2562, 'u'}, {0x2563, 'u'},                 // ┤ ╡ ╢ ╣
    {0x252C, 'w'}, {0x2564, 'w'}, {0x2565, 'w'}, {0x2566, 'w'},                 // ┬ ╤ ╥ ╦
    {0x2534, 'v'}, {0x2567, 'v'}, {0x2568, 'v'}, {0x2569, 'v'},                 // ┴ ╧ ╨ ╩
    {0x253C, 'n'}, {0x256A, 'n'}, {0x256B, 'n'}, {0x256C, 'n'},                 // ┼ ╪ ╫ ╬
    {0x2591, 'a'}, {0x2592, 'a'}, {0x2593, 'a'},                                // ░ ▒ ▓
    {0x00B0, 'f'}, {0x00B1, 'g'}, {0x2264, 'y'}, {0x2265, 'z'}, {0x03C0, '{'},  // ° ± ≤ ≥ π
    {0x00A3, '}'}, {0x00B7, '~'},                                               // £ ·
};

// "UTF-8", "utf8", "UTF_8" alike.
bool names_utf8(std::string_view name) {
  std::string plain;
  for (char c : name)
    if (c != '-' && c != '_') plain += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return plain == "UTF8";
}

// The character set of the locale that the environment chooses for LC_CTYPE, read without
// changing the program's own locale (which would change how it cases and classes bytes).
// A locale that is not installed gives the set that its name says ("de_DE.ISO-8859-1").
std::string locale_charset() {
  if (const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
    std::string name = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return name;
  }
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    const std::string_view v = value;
    const auto dot = v.find('.');
    if (dot == std::string_view::npos) return "ANSI_X3.4-1968";
    return std::string(v.substr(dot + 1, v.find('@', dot) - dot - 1));
  }
  return "ANSI_X3.4-1968";
}

}  // namespace

TerminalCharset::TerminalCharset(std::string_view name) : utf8_(names_utf8(name)) {
  line_drawing_.fill(0);
  if (utf8_) return;
  const iconv_t to_set = iconv_open(std::string(name).c_str(), "UTF-8");
  for (int b = 0; b < 256; ++b) {
    const char32_t glyph = cp437::kGlyphs[static_cast<std::size_t>(b)];
    std::string& bytes = in_set_[static_cast<std::size_t>(b)];
    if (glyph < 0x80) {
      bytes = static_cast<char>(glyph);
      continue;
    }
    if (to_set != reinterpret_cast<iconv_t>(-1)) {
      std::string utf8;
      cp437::append_utf8(utf8, glyph);
      char* in = utf8.data();
      std::size_t in_left = utf8.size();
      char buffer[16];
      char* out = buffer;
      std::size_t out_left = sizeof buffer;
      iconv(to_set, nullptr, nullptr, nullptr, nullptr);
      if (iconv(to_set, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1) && in_left == 0 &&
          iconv(to_set, nullptr, nullptr, &out, &out_left) != static_cast<std::size_t>(-1))
        bytes.assign(buffer, static_cast<std::size_t>(out - buffer));
    }
    if (!bytes.empty()) continue;
    for (const auto& [code_point, drawn] : kLineDrawing)
      if (code_point == glyph) line_drawing_[static_cast<std::size_t>(b)] = drawn;
  }
  if (to_set != reinterpret_cast<iconv_t>(-1)) iconv_close(to_set);
  const iconv_t from_set = iconv_open("UTF-8", std::string(name).c_str());
  if (from_set == reinterpret_cast<iconv_t>(-1)) return;
  for (int b = 0x80; b < 0x100; ++b) {
    char byte = static_cast<char>(b);
    char* in = &byte;
    std::size_t in_left = 1;
    char buffer[8];
    char* out = buffer;
    std::size_t out_left = sizeof buffer;
    iconv(from_set, nullptr, nullptr, nullptr, nullptr);
    if (iconv(from_set, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) || in_left != 0)
      continue;
    char32_t c = 0;
    if (cp437::decode_utf8(std::string_view(buffer, static_cast<std::size_t>(out - buffer)), c) > 0 &&
        c != 0xFFFD)
      typed_[static_cast<std::size_t>(b - 0x80)] = c;
  }
  iconv_close(from_set);
}

void TerminalCharset::append_glyph(std::string& out, std::uint8_t b, bool& line_drawing) const {
  if (utf8_) {
    cp437::append_utf8(out, cp437::kGlyphs[b]);
    return;
  }
  if (const char drawn = line_drawing_[b]) {
    if (!line_drawing) out += kLineDrawingOn;
    line_drawing = true;
    out += drawn;
    return;
  }
  end_line_drawing(out, line_drawing);
  const std::string& bytes = in_set_[b];
  out += bytes.empty() ? std::string_view("?") : std::string_view(bytes);
}

void TerminalCharset::end_line_drawing(std::string& out, bool& line_drawing) {
  if (line_drawing) out += kNormalSet;
  line_drawing = false;
}

std::string TerminalCharset::text(std::string_view utf8) const {
  if (utf8_) return std::string(utf8);
  std::string out;
  bool line_drawing = false;
  while (!utf8.empty()) {
    char32_t c = 0;
    std::size_t n = cp437::decode_utf8(utf8, c);
    if (n == 0) c = 0xFFFD, n = utf8.size();  // cut off at the end
    utf8.remove_prefix(n);
    if (c < 0x20 || c == 0x7F) {  // a line end, a tab, a bell, an escape sequence's start
      end_line_drawing(out, line_drawing);
      out += static_cast<char>(c);
      continue;
    }
    const int b = c == 0x20 ? 0x20 : cp437::from_code_point(c);
    if (b < 0) {
      end_line_drawing(out, line_drawing);
      out += '?';
    } else {
      append_glyph(out, static_cast<std::uint8_t>(b), line_drawing);
    }
  }
  end_line_drawing(out, line_drawing);
  return out;
}

const TerminalCharset& terminal_charset() {
  static const TerminalCharset charset([] {
    const char* chosen = std::getenv("VERLINO_CHARSET");
    return chosen && *chosen ? std::string(chosen) : locale_charset();
  }());
  return charset;
}

}  // namespace host
