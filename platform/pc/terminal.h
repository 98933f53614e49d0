// The Linux terminal that stands in for the PC's screen and keyboard: taking it over in
// raw mode, handing it back as it was found, and stepping aside while a child program uses
// it.
//
// Signals from outside: every signal whose default ends the program (SIGTERM, SIGHUP,
// SIGINT, SIGUSR1, SIGALRM, ..., also while a child runs) first restores the terminal's
// modes as found, then ends the program as it would have without us. SIGTSTP restores
// them, stops, and on SIGCONT takes raw mode again and repaints every cell; so does a
// SIGCONT after a SIGSTOP, which cannot be caught. A signal that the program was started
// ignoring stays ignored. Whoever sent the signal, a process or the kernel (an alarm()
// carried across exec, an interval timer, a CPU time limit), it ends the program; only a
// fault of the program's own code (SIGSEGV, SIGBUS, SIGILL at an instruction) goes back to
// the handler that was there before, as the instruction faults again. SIGXFSZ is ignored
// while the terminal is taken: a file size limit makes the write fail, as a full disk does.
//
// Nothing is taken until the first call of take(); a program that never draws leaves the
// terminal alone.
#pragma once

#include <chrono>

namespace pc {

struct Position {
  int row;     // 1-based
  int column;  // 1-based
  friend bool operator==(const Position&, const Position&) = default;
};

// Whether standard input / standard output is the terminal (a character device that is a tty).
bool input_is_terminal();
bool output_is_terminal();

// Takes the terminal: raw mode (TCSANOW), signal handlers that hand it back, the kitty
// keyboard protocol where the terminal answers for it, and the cursor position found
// (CSI 6n, with a timeout after which row 1, column 1 is assumed). Idempotent. With only
// standard output a terminal its modes stay as they are (the keys come from elsewhere).
void take();

// `cleanup` runs when a signal ends the program while the terminal is taken, after the
// terminal is restored and before the program ends; it must be async-signal-safe (unlink,
// rmdir, close). One at a time: a later call replaces it, nullptr removes it.
void at_ending_signal(void (*cleanup)());

// Where the cursor stood when the terminal was taken, within the 80 x 25 screen.
Position cursor_at_start();

// Flushes the screen and restores the terminal's modes exactly as found; the screen's
// contents stay. Idempotent; also safe from a signal handler path.
void hand_back();

// Around a child program: the screen is flushed, the terminal goes back to the modes
// found at start (queued keys are kept), the kitty protocol is off, the cursor is shown at
// `cursor` in the terminal's own normal shape, with the default colours.
void step_aside(Position cursor);
// Raw mode again; returns the cursor position that the child left, read from the terminal
// (CSI 6n; on no answer within `timeout`, column 1 of a new line is assumed). Bytes that
// arrive meanwhile are kept as keys. The next flush repaints every cell.
Position take_back(std::chrono::milliseconds timeout = std::chrono::milliseconds(400));

}  // namespace pc
