// What a program found out about its terminal's answers, handed on to the programs that it
// starts, which draw on the same terminal: a terminal that did not answer a query is not
// asked again in the whole run (each unanswered query costs its full timeout), and one that
// speaks the kitty keyboard protocol is known to do so without asking.
//
// It travels in the environment, VERLINO_TERMINAL=<the terminal's device> <what it answers>,
// so that it reaches every child through whatever starts it (the command interpreter
// included). A value for another terminal than the one on standard output counts for
// nothing: a program started elsewhere asks afresh.
#pragma once

namespace host {

enum class TerminalAnswers {
  unknown,  // not asked yet, or asked on another terminal
  none,     // a query went unanswered: ask nothing more
  cursor,   // answers the cursor position query, no kitty keyboard protocol
  kitty,    // answers the cursor position query and speaks the kitty keyboard protocol
};

// What is known of the terminal on standard output.
TerminalAnswers known_terminal_answers();

// Records what the terminal on standard output answered, for this program and the
// programs that it starts. Not for a signal handler (it changes the environment).
void remember_terminal_answers(TerminalAnswers answers);

}  // namespace host
