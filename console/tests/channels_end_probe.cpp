// A menu program in miniature for the tests: prints lines to two channels, then fails
// with a run-time error. Everything printed before the error must reach the files.
#include <string>

#include "console/channels.h"
#include "console/program.h"

namespace {

void main_routine() {
  using namespace console;
  chan_open(Text{"ende.txt"}, 1, kModeOutput);
  chan_open(Text{"zwei.txt"}, 2, kModeOutput);
  for (int i = 1; i <= 100; ++i) chan_print_line(1, Text{"Zeile " + std::to_string(i)});
  chan_print_line(2, Text{"nur eine"});
  text_from_code(300);  // raises 5
  chan_print_line(1, Text{"nie"});
}

}  // namespace

int main() {
  return console::program_start(main_routine);
}
