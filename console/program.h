// How the menu program starts and ends.
#pragma once

namespace console {

// The program's entry: the start checks, the console set up as the display is found,
// then `main_routine`. A RunError escaping it is reported and ends the program.
// Returns the process's exit code, for main to return: 0 after the normal end, 1 after
// every end through the error report.
int program_start(void (*main_routine)());

// The normal end: the end sequence, exit code 0 (1 when an end action failed and was
// reported). Does not return.
[[noreturn]] void program_end();

// An action run at every end, in the order registered, before the prompt after an error
// and before the display is handed back. The file channels register their closing here.
void program_at_end(void (*action)());

}  // namespace console
