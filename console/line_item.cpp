#include "console/detail/line_item.h"

namespace console::detail {

std::optional<std::string> line_item(std::string_view line) {
  std::size_t i = 0;
  const auto skip_space = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n')) ++i;
  };
  skip_space();
  std::string item;
  if (i < line.size() && line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    const std::size_t end = close == std::string_view::npos ? line.size() : close;
    item = line.substr(i + 1, end - i - 1);
    i = close == std::string_view::npos ? end : close + 1;
  } else {
    const std::size_t comma = line.find(',', i);
    const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    item = line.substr(i, end - i);
    item.erase(item.find_last_not_of(' ') + 1);
    i = end;
  }
  skip_space();
  if (i < line.size()) return std::nullopt;
  return item;
}

}  // namespace console::detail
