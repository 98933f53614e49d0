#include "console/text.h"

#include <new>

#include "console/detail/error_numbers.h"
#include "console/run_error.h"

namespace console {

Text::Text(std::string_view cp437_bytes) {
  OperationEntry entry{__builtin_return_address(0)};
  assign(cp437_bytes);
}

Text::Text(std::string_view first, std::string_view second) {
  bytes_.reserve(first.size() + second.size());
  bytes_.append(first).append(second);
}

void Text::assign(std::string_view cp437_bytes) {
  OperationEntry entry{__builtin_return_address(0)};
  if (cp437_bytes.size() > static_cast<std::size_t>(kMaxLength)) run_error(kNoRoomForText);
  try {
    bytes_.assign(cp437_bytes);
  } catch (const std::bad_alloc&) {
    run_error(kNoRoomForText);
  }
}

void text_assign(const Text& source, Text& variable) {
  OperationEntry entry{__builtin_return_address(0)};
  try {
    variable = source;
  } catch (const std::bad_alloc&) {
    run_error(kNoRoomForText);
  }
}

Text text_concat(const Text& a, const Text& b) {
  OperationEntry entry{__builtin_return_address(0)};
  if (a.bytes().size() + b.bytes().size() > static_cast<std::size_t>(Text::kMaxLength))
    run_error(kIllegalCall);
  try {
    return Text{a.bytes(), b.bytes()};
  } catch (const std::bad_alloc&) {
    run_error(kNoRoomForText);
  }
}

std::int16_t text_equal(const Text& a, const Text& b) {
  OperationEntry entry{__builtin_return_address(0)};
  return a.bytes() == b.bytes() ? kTrue : kFalse;
}

Text text_from_code(int code) {
  OperationEntry entry{__builtin_return_address(0)};
  if (code < 0 || code > 255) run_error(kIllegalCall);
  const char byte = static_cast<char>(code);
  return Text(std::string_view{&byte, 1});
}

std::int16_t text_length(const Text& t) {
  OperationEntry entry{__builtin_return_address(0)};
  return t.length();
}

std::int16_t text_find(int start, const Text& t, const Text& search) {
  OperationEntry entry{__builtin_return_address(0)};
  if (start < 1) run_error(kIllegalCall);
  const std::string& text = t.bytes();
  if (text.empty()) return 0;
  const auto from = static_cast<std::size_t>(start - 1);
  if (search.empty()) return from < text.size() ? static_cast<std::int16_t>(start) : 0;
  if (from >= text.size()) return 0;
  const std::size_t at = text.find(search.bytes(), from);
  return at == std::string::npos ? 0 : static_cast<std::int16_t>(at + 1);
}

Text text_left(const Text& t, int count) {
  OperationEntry entry{__builtin_return_address(0)};
  if (count < 0) run_error(kIllegalCall);
  return Text(std::string_view{t.bytes()}.substr(0, static_cast<std::size_t>(count)));
}

Text text_mid(const Text& t, int start, int count) {
  OperationEntry entry{__builtin_return_address(0)};
  if (count < 0) run_error(kIllegalCall);
  if (start < 1) run_error(kIllegalCall);
  const auto from = static_cast<std::size_t>(start - 1);
  if (from >= t.bytes().size()) return Text{};
  return Text(std::string_view{t.bytes()}.substr(from, static_cast<std::size_t>(count)));
}

void text_release(Text& variable) {
  OperationEntry entry{__builtin_return_address(0)};
  variable = Text{};
}

}  // namespace console
