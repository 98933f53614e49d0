// The one string type of the menu program and its operations.
//
// A text is a byte string of 0 to 32767 bytes in code page 437; assigning copies it.
// Positions count from 1 and a search that finds nothing gives 0; lengths and positions
// are 16-bit signed numbers, as the menu program sees them. Every bound that is broken
// raises its run-time error (5, or 14 when no room is left) instead of returning.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp437/cp437.h"

namespace console {

class Text {
 public:
  static constexpr int kMaxLength = 32767;

  Text() = default;
  // The bytes as they stand (CP437). More than 32767 of them raise 14.
  explicit Text(std::string_view cp437_bytes);
  // A literal written in UTF-8 in the source, stored as CP437: Text{"Wähle"_cp437}.
  template <std::size_t N>
  Text(const cp437::Literal<N>& literal) : Text(literal.view()) {}

  // Takes other bytes in place, keeping the storage that the text has (14 as the
  // constructor raises it).
  void assign(std::string_view cp437_bytes);

  const std::string& bytes() const { return bytes_; }
  std::int16_t length() const { return static_cast<std::int16_t>(bytes_.size()); }
  bool empty() const { return bytes_.empty(); }

  friend bool operator==(const Text&, const Text&) = default;

 private:
  friend Text text_concat(const Text& a, const Text& b);
  // Two byte strings one after the other, in one piece of storage.
  Text(std::string_view first, std::string_view second);

  std::string bytes_;
};

// Truth values as the menu program gets them.
inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

void text_assign(const Text& source, Text& variable);
Text text_concat(const Text& a, const Text& b);         // 5 beyond 32767 bytes
std::int16_t text_equal(const Text& a, const Text& b);  // kTrue or kFalse
Text text_from_code(int code);                          // 5 outside 0 to 255
std::int16_t text_length(const Text& t);
std::int16_t text_find(int start, const Text& t, const Text& search);  // 5 for start < 1
Text text_left(const Text& t, int count);                              // 5 for count < 0
Text text_mid(const Text& t, int start, int count);                    // 5 for count < 0, then start < 1
void text_release(Text& variable);

}  // namespace console
