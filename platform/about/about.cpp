#include "platform/about/about.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace about {
namespace {

// The table of options: each name in one column, what it does in the next, lines that go
// on under the text.
std::string option_table(std::initializer_list<Option> own) {
  const Option common[] = {{"--help", "diese Hilfe zeigen"}, {"--version", "die Version zeigen"}};
  std::size_t width = 0;
  for (const Option& o : own) width = std::max(width, o.name.size());
  for (const Option& o : common) width = std::max(width, o.name.size());
  std::string table;
  const auto add = [&](const Option& o) {
    table += "  " + std::string{o.name} + std::string(width - o.name.size() + 2, ' ');
    for (const char c : o.text) {
      table += c;
      if (c == '\n') table += std::string(width + 4, ' ');
    }
    table += '\n';
  };
  for (const Option& o : own) add(o);
  for (const Option& o : common) add(o);
  return table;
}

}  // namespace

std::string_view version() {
  return VERLINO_VERSION;
}

bool answered(int argc, char** argv, std::string_view program, std::string_view summary,
              std::string_view usage, std::initializer_list<Option> options) {
  if (argc != 2) return false;
  const std::string_view option = argv[1];
  std::string text;
  if (option == "--help") {
    text = std::string{usage} + "\n" + option_table(options) + "\nMehr in der Handbuchseite: man " +
           std::string{program} + "\n";
  } else if (option == "--version") {
    text = std::string{program} + " Version " + std::string{version()} + "\n" + std::string{summary} + "\n";
  } else {
    return false;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return true;
}

}  // namespace about
