// verlino: the directory-listing print demo, a text-mode menu on the terminal.
#include "console/program.h"
#include "menu/menu.h"

int main() {
  return console::program_start(menu::main_menu);
}
