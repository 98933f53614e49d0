#include "platform/cp437/cp437.h"

namespace cp437 {

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string to_utf8_glyphs(std::string_view cp437_bytes) {
  std::string out;
  out.reserve(cp437_bytes.size() * 2);
  for (unsigned char b : cp437_bytes) append_utf8(out, kGlyphs[b]);
  return out;
}

std::string to_utf8_text(std::string_view cp437_bytes) {
  std::string out;
  out.reserve(cp437_bytes.size() * 2);
  for (unsigned char b : cp437_bytes) {
    if (b < 0x20 || b == 0x7F)
      out += static_cast<char>(b);
    else
      append_utf8(out, kGlyphs[b]);
  }
  return out;
}

std::string to_terminal_text(std::string_view cp437_text) {
  std::string out;
  out.reserve(cp437_text.size() * 2);
  for (unsigned char b : cp437_text) {
    if (b == '\r' || b == '\n' || b == '\t' || b == '\a')
      out += static_cast<char>(b);
    else
      append_utf8(out, kGlyphs[b]);
  }
  return out;
}

std::size_t decode_utf8(std::string_view in, char32_t& code_point) {
  code_point = 0xFFFD;
  if (in.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(in[0]);
  std::size_t len;
  char32_t c;
  if (b0 < 0x80) {
    code_point = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, c = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, c = b0 & 0x07;
  } else {
    return 1;  // a stray continuation byte or a byte that never starts a sequence
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (k >= in.size()) return 0;  // the rest may still come
    const auto b = static_cast<unsigned char>(in[k]);
    if ((b & 0xC0) != 0x80) return k;  // broken off: the bytes so far are one bad character
    c = (c << 6) | (b & 0x3F);
  }
  const bool overlong = (len == 3 && c < 0x800) || (len == 4 && c < 0x10000);
  const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
  if (!overlong && !surrogate && c <= 0x10FFFF) code_point = c;
  return len;
}

std::string from_utf8(std::string_view utf8, char replacement, bool* lossy) {
  std::string out;
  out.reserve(utf8.size());
  bool lost = false;
  while (!utf8.empty()) {
    char32_t c;
    std::size_t used = decode_utf8(utf8, c);
    // A sequence that is invalid (cut off, broken off, overlong, a surrogate, beyond
    // U+10FFFF) stands for one bad character per byte: its first byte goes, and the rest
    // is read anew. U+FFFD itself, written out, is one character that CP437 lacks.
    if (used == 0 || (c == 0xFFFD && utf8.substr(0, used) != "\xEF\xBF\xBD")) used = 1;
    const int b = c == 0xFFFD ? -1 : from_code_point(c);
    if (b >= 0) {
      out += static_cast<char>(b);
    } else {
      lost = true;
      if (replacement != 0) out += replacement;
    }
    utf8.remove_prefix(used);
  }
  if (lossy) *lossy = lost;
  return out;
}

}  // namespace cp437
