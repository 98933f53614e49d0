// A small program on the console run time for the tests of run_command: it carries out
// the steps given on its command line, in order.
//
//   run:COMMAND   run_command (COMMAND as UTF-8, taken as its CP437 bytes; may be empty)
//   at=R,C        screen_locate
//   p:TEXT        screen_print
//   P:TEXT        screen_print_line
//   poll          key_poll until a key comes, then prints "key " and its bytes in hex
//
// Then the program ends through program_end.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
#include "console/program.h"
#include "console/run_command.h"
#include "console/screen.h"
#include "platform/cp437/cp437.h"

namespace {

std::vector<std::string> steps;

console::Text text_of(std::string_view utf8) {
  return console::Text{cp437::from_utf8(utf8, '?')};
}

void run_steps() {
  for (const std::string& step : steps) {
    const std::string_view s{step};
    if (s.substr(0, 4) == "run:") {
      console::run_command(text_of(s.substr(4)));
    } else if (s.substr(0, 3) == "at=") {
      const std::size_t comma = s.find(',');
      console::screen_locate(std::stoi(std::string{s.substr(3, comma - 3)}),
                             std::stoi(std::string{s.substr(comma + 1)}));
    } else if (s.substr(0, 2) == "p:") {
      console::screen_print(text_of(s.substr(2)));
    } else if (s.substr(0, 2) == "P:") {
      console::screen_print_line(text_of(s.substr(2)));
    } else if (s == "poll") {
      console::Text key;
      while ((key = console::key_poll()).empty()) {
      }
      std::string hex = "key";
      for (unsigned char c : key.bytes()) {
        char digits[4];
        std::snprintf(digits, sizeof digits, " %02X", c);
        hex += digits;
      }
      console::screen_print_line(console::Text{hex});
    }
  }
  console::program_end();
}

}  // namespace

int main(int argc, char** argv) {
  steps.assign(argv + 1, argv + argc);
  return console::program_start(run_steps);
}
