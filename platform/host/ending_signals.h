// The signals that end a program by default and can be caught, for the handlers that put
// things right before the program ends (the terminal's modes, a file half made).
#pragma once

#include <signal.h>

namespace host {

// Every signal whose default ends the program, but SIGKILL, which cannot be caught, SIGFPE,
// which the arithmetic traps take, and SIGXFSZ, which the tools ignore so that a file size
// limit fails the write as a full disk does; the real-time signals come on top, counted
// from SIGRTMIN at run time.
inline constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                         SIGSEGV, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT,
                                         SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
// One more than the highest signal number.
inline constexpr int kSignalLimit = 65;

// A fault of the program's own code: the processor raised it at an instruction that runs
// again, and faults again, when the handler returns. Any other signal was sent, by a
// process or by the kernel (a timer, a CPU limit: si_code SI_KERNEL), and comes only once.
inline bool own_fault(int signo, const siginfo_t* info) {
  const bool fault_signal = signo == SIGSEGV || signo == SIGBUS || signo == SIGILL;
  return fault_signal && info != nullptr && info->si_code > 0;
}

// Async-signal-safe, for a handler that has done its part: puts `before` back and, unless
// the signal is a fault that comes again by itself, raises it again, so that the program
// ends as it would have without the handler (by the default, or a sanitizer's report).
inline void end_as_before(int signo, const siginfo_t* info, const struct sigaction& before) {
  sigaction(signo, &before, nullptr);
  if (own_fault(signo, info)) return;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signo);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signo);
}

// Installs `handler` for `signo` (with its siginfo, every signal blocked while it runs) and
// keeps what was there in `before`. Not for a signal that the program was started ignoring,
// which does not end it: false then, and nothing changed.
inline bool take_ending_signal(int signo, void (*handler)(int, siginfo_t*, void*), struct sigaction& before) {
  struct sigaction old {};
  if (sigaction(signo, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return false;
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO;
  sigfillset(&action.sa_mask);
  return sigaction(signo, &action, &before) == 0;
}

// One handler taken for every ending signal (kEndingSignals and the real-time ones), with
// what was there before by signal number, for the handler to end as before.
struct EndingSignalHandlers {
  struct sigaction before[kSignalLimit];
  bool taken[kSignalLimit] = {};

  void take(void (*handler)(int, siginfo_t*, void*)) {
    for (const int signo : kEndingSignals) take_one(signo, handler);
    for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) take_one(signo, handler);
  }
  // Puts back what was there before each signal that take() took.
  void give_back() {
    for (int signo = 1; signo < kSignalLimit; ++signo) {
      if (taken[signo]) sigaction(signo, &before[signo], nullptr);
      taken[signo] = false;
    }
  }

 private:
  void take_one(int signo, void (*handler)(int, siginfo_t*, void*)) {
    if (signo > 0 && signo < kSignalLimit) taken[signo] = take_ending_signal(signo, handler, before[signo]);
  }
};

}  // namespace host
