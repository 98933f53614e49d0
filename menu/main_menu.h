// The menu program's screen: the menu and its keys.
#pragma once

namespace menu {

// Draws the menu and acts on its keys until Esc; ends the program.
[[noreturn]] void main_menu();

}  // namespace menu
