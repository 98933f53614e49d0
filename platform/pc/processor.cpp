#include "platform/pc/processor.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>

namespace pc {

CodeAddress code_address(const void* code) {
  auto distance = reinterpret_cast<std::uintptr_t>(code);
  Dl_info info{};
  if (code != nullptr && dladdr(code, &info) != 0 && info.dli_fbase != nullptr)
    distance -= reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  return {static_cast<std::uint16_t>(distance >> 16), static_cast<std::uint16_t>(distance)};
}

namespace {

void (*trap_handler)(ArithmeticTrap, const void*) = nullptr;

// SIGFPE is synchronous: it interrupts the program's own arithmetic, not a library call,
// so the handler may go on to write the report and end the program from here.
void on_sigfpe(int, siginfo_t* info, void*) {
  const bool overflow = info->si_code == FPE_INTOVF || info->si_code == FPE_FLTOVF;
  trap_handler(overflow ? ArithmeticTrap::overflow : ArithmeticTrap::division_by_zero, info->si_addr);
  _exit(0);
}

}  // namespace

void on_arithmetic_trap(void (*handler)(ArithmeticTrap trap, const void* address)) {
  trap_handler = handler;
  struct sigaction action {};
  action.sa_sigaction = on_sigfpe;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
}

}  // namespace pc
