// The lines that a tool started from verlino shows on the user's terminal: its progress,
// rewritten in place, and its last line, held until the user has seen it. The menu draws
// its screen again as soon as the tool ends, so a line that is not held is never seen.
//
// All of this happens only when standard input and standard output are both a terminal
// (someone watches, and there is a key to wait for). Scripts, pipes and tests get the
// plain lines and never wait. The texts here are UTF-8, as the terminal takes them.
//
// On a terminal a tool's lines are its own, whatever the program before it left there (a
// menu, a cursor in the middle of a row, colours): each starts at column 1 of the cursor's
// row, which it clears, in colours of its own, and breaks between words at the terminal's
// width, so that it reads as one message on any terminal.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Whether standard input and standard output are both a terminal.
bool watched_terminal();

// Writes one line of a tool (CP437) and its line end to `fd`. On a terminal as a message of
// its own (above), followed by a line end so that what comes next starts below it;
// elsewhere as write_line() writes it.
bool tool_line(int fd, std::string_view cp437_line);
// The same for a line in UTF-8; elsewhere than on a terminal it stays UTF-8, ending in LF.
bool tool_line_utf8(int fd, std::string_view utf8_line);

// The rows that a line takes on a terminal `width` columns wide, one column a byte: each
// breaks after the last word that fits, the blanks at the break dropped; only a word longer
// than a row is cut at its edge.
std::vector<std::string_view> message_rows(std::string_view cp437_line, int width);

// Shows "Weiter mit beliebiger Taste" as a line of its own in the cursor's row (the one
// below the tool's last line) and waits for a key, or until `limit` passes when one is given. Only a
// key pressed after the prompt stands ends the wait: what was typed before is dropped. A
// key held down acts once: the key is read whole, and with it its repeats, until no key
// has come for 150 ms (on a terminal known to speak the kitty keyboard protocol, until the
// key is let go; a repeat there ends no wait), so that nothing of it reaches the program
// that started the tool; the prompt is erased. The terminal's modes are as before
// afterwards, also when SIGINT, SIGTERM or SIGHUP ends the wait. Does nothing unless
// watched_terminal(). Returns whether a key ended the wait.
bool hold_until_key(std::optional<std::chrono::milliseconds> limit = std::nullopt);

// While it lives, for a wait that a line shows (such as "Warte auf Druckserver ..."): the
// keys typed at a watched terminal are not echoed and are used up, and Esc ends the program
// as Ctrl+C does (SIGINT, with the terminal's modes put back first). Does nothing unless
// watched_terminal().
class EscBreaksWait {
 public:
  EscBreaksWait();
  ~EscBreaksWait();
  EscBreaksWait(const EscBreaksWait&) = delete;
  EscBreaksWait& operator=(const EscBreaksWait&) = delete;

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

// A status line on standard output, rewritten in place ("Seite 3 von 40"), shown at most
// once per `interval` so that a fast tool does not flood the terminal. Shows nothing
// unless watched_terminal(). clear() erases it, so that the next line takes its place.
class ProgressLine {
 public:
  explicit ProgressLine(std::chrono::milliseconds interval = std::chrono::milliseconds(200));
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Whether show() would write now: a caller can skip building the text otherwise.
  bool due() const;
  // Shows `utf8` if due (or at once with `now`).
  void show(std::string_view utf8, bool now = false);
  void clear();

 private:
  bool active_;
  bool shown_ = false;
  std::chrono::milliseconds interval_;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace host
