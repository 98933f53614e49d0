#include "platform/about/about.h"

#include <cstdio>
#include <string>

namespace about {

std::string_view version() {
  return VERLINO_VERSION;
}

bool answered(int argc, char** argv, std::string_view program, std::string_view summary,
              std::string_view usage) {
  if (argc != 2) return false;
  const std::string_view option = argv[1];
  std::string text;
  if (option == "--help") {
    text = std::string{usage} + "\n  --help     diese Hilfe zeigen\n  --version  die Version zeigen\n\n" +
           "Mehr in der Handbuchseite: man " + std::string{program} + "\n";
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
