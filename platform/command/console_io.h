// What the interpreter writes and reads. Its texts are CP437 and go out through
// host::write_text and host::write_line: on a terminal as their glyphs, to a file or a
// pipe as they are, lines ending in CR LF. Output goes to handle 1 and error messages to
// handle 2, so that "2>" catches them; only DIR's "Datei nicht gefunden" belongs to the
// listing, on handle 1.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace command {

inline constexpr int kOutput = 1;
inline constexpr int kErrors = 2;

// Writes a line and CR LF to standard output.
void say(std::string_view cp437_line);
// Writes a message line to the error handle. Returns 1, the exit code of a command that
// failed, so that a command ends with `return complain(line);`.
int complain(std::string_view cp437_line);

// Ctrl+C at the prompt: from catch_interrupts on, SIGINT no longer ends the interpreter;
// it ends the reading of a line instead, also when it comes after the prompt was written
// but before read_line has begun. One that came while a command ran belongs to that
// command: forget_interrupts, before the next prompt, drops it.
void catch_interrupts();
void forget_interrupts();

// A line read: its CP437 text without CR and LF; or, when Ctrl+C ended the reading,
// interrupted and empty (what was typed is dropped).
struct TypedLine {
  std::string text;
  bool interrupted = false;
};

// Reads one line from standard input, byte by byte so that nothing beyond it is taken
// from a child's input; typed UTF-8 becomes CP437. Nothing at the end of the input.
std::optional<TypedLine> read_line();

}  // namespace command
