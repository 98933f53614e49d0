// The program's start, its one end sequence, and the report line of a run-time error.
#include "console/program.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "console/detail/channels.h"
#include "console/detail/error_numbers.h"
#include "console/detail/job_folder.h"
#include "console/detail/keyboard.h"
#include "console/detail/program.h"
#include "console/detail/run_error.h"
#include "console/detail/screen.h"
#include "console/run_error.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/processor.h"
#include "platform/pc/terminal.h"

namespace console {

namespace {

// Keys pressed before the prompt and during this pause do not answer it.
constexpr std::chrono::milliseconds kPromptPause{250};

ErrorCode run_error_code = 0;
bool interrupted = false;  // the line input was left with Ctrl+C or Ctrl+Break
std::vector<void (*)()> end_actions;
std::size_t end_actions_done = 0;

std::string hex4(unsigned value) {
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04X", value & 0xFFFFu);
  return digits;
}

void report(ErrorCode code, const void* call_site) {
  run_error_code = code;
  // A print that was routed to a file channel ends here: the report goes to the screen.
  detail::take_selected_output();
  std::string line = "\r\n" + run_message(code).bytes();
  if (code < kFatalDosVersion) {
    const pc::CodeAddress at = pc::code_address(call_site);
    line += " in ";
    line += "Modul ";
    line += "VERLINO ";
    line += " an Adresse ";
    line += hex4(at.segment) + ":" + hex4(at.offset);
  }
  line += "\r\n";
  detail::screen_console_output(line);
}

void run_end_actions() {
  // Each action runs once, also when one of them fails and the failure is reported.
  while (end_actions_done < end_actions.size()) {
    const auto action = end_actions[end_actions_done++];
    try {
      action();
    } catch (const RunError& e) {
      report(e.code, e.call_site);
    }
  }
}

// After an error on the console: the prompt, and one key that keys typed ahead do not answer.
void prompt_for_a_key() {
  detail::screen_console_output("\r\n" + std::string{"Beliebige Taste zum Fortsetzen drücken"_cp437.view()});
  detail::screen_flush();
  std::this_thread::sleep_for(kPromptPause);
  pc::discard_type_ahead();
  detail::key_wait_next();
  detail::screen_console_output("\r\n");
}

// The exit status that tells how the program ended: 1 after every end through the error
// report (a run-time error, a fatal code, a break during line input), which a script or a
// launcher must be able to tell from a good run; 0 after the normal end.
int exit_status() {
  return run_error_code != 0 || interrupted ? 1 : 0;
}

// The end sequence of every end: the normal one, after a report and after a break. Gives
// the exit status.
int end_sequence() {
  run_end_actions();
  if (run_error_code >= kFatalDosVersion) {
    pc::hand_back();
  } else {
    // The prompt is for a user at the console: neither side of it redirected.
    const bool at_console = pc::input_is_terminal() && pc::output_is_terminal();
    if ((run_error_code != 0 || interrupted) && at_console) prompt_for_a_key();
    detail::screen_hand_back();
  }
  detail::job_folder_remove();
  return exit_status();
}

// A trap interrupts the instruction that caused it; the report names the call of the
// run-time operation in progress, or the instruction itself in the menu program's code.
void arithmetic_trap(pc::ArithmeticTrap trap, const void* address) {
  const void* in_operation = detail::operation_call_site();
  ErrorCode code = kDivisionByZero;
  if (trap == pc::ArithmeticTrap::overflow) code = in_operation ? kIllegalCall : kOverflow;
  report(code, in_operation ? in_operation : address);
  std::_Exit(end_sequence());
}

}  // namespace

int program_start(void (*main_routine)()) {
  // The start checks of DOS (its version, the memory for the stack and the heap) have no
  // counterpart here: the host gives memory on demand and a shortage surfaces as error 7.
  // DOS's own break checking has none either: the terminal sends Ctrl+C as a key.
  pc::on_arithmetic_trap(arithmetic_trap);
  // A fault that no run-time error stands for still leaves the terminal as it was found.
  std::set_terminate([] {
    pc::hand_back();
    std::abort();
  });
  try {
    main_routine();
  } catch (const RunError& e) {
    report(e.code, e.call_site);
  } catch (const std::bad_alloc&) {
    report(kOutOfMemory, nullptr);
  }
  return end_sequence();
}

void program_end() {
  // An end action that fails reports its error: then this end, too, went through a report.
  std::exit(end_sequence());
}

void program_at_end(void (*action)()) {
  end_actions.push_back(action);
}

void detail::program_break() {
  interrupted = true;
  std::exit(end_sequence());
}

}  // namespace console
