// Internal to the console: the end of the program that the line input starts.
#pragma once

namespace console::detail {

// Ctrl+C or Ctrl+Break during line input, after "*Unterbrochen*" was written: the end
// sequence as after a run-time error (with the prompt when the console is not
// redirected), exit code 1.
[[noreturn]] void program_break();

}  // namespace console::detail
