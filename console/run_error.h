// The one way the menu program fails: a numbered run-time error, reported on one German
// line, after which the program ends. No operation returns an error to its caller.
#pragma once

#include <cstdint>

#include "console/text.h"

namespace console {

using ErrorCode = std::uint16_t;

// Fatal codes: reported without location from 0x9800 on, and without prompt.
inline constexpr ErrorCode kFatalStringSpace = 0x9000;
inline constexpr ErrorCode kFatalStack = 0x9007;
inline constexpr ErrorCode kFatalDosVersion = 0x9800;
inline constexpr ErrorCode kFatalMemory = 0x9802;
inline constexpr ErrorCode kFatalDosMemory = 0x9803;
inline constexpr ErrorCode kFatalFarHeap = 0x9804;

// What run_error throws. Only program_start catches it: it writes the report, runs the
// end sequence and ends the program. Unit tests of single operations catch it to see
// which error an operation raised.
struct RunError {
  ErrorCode code;
  const void* call_site;  // where the menu program called the operation that failed
};

// Raises `code`: throws RunError with the call site of the outermost run-time operation
// in progress, or, called outside any, the place right after this call. Does not return.
[[noreturn]] void run_error(ErrorCode code);

// The German message of a code, "Fehler kann nicht ausgegeben werden" for one without.
Text run_message(ErrorCode code);

// Every public run-time operation starts with one of these, so that a report can name
// the place in the menu program right after the call of the operation that failed:
//   OperationEntry entry{__builtin_return_address(0)};
// The outermost entry wins; operations that call each other keep the menu's call site.
class OperationEntry {
 public:
  explicit OperationEntry(const void* return_address);
  ~OperationEntry();
  OperationEntry(const OperationEntry&) = delete;
  OperationEntry& operator=(const OperationEntry&) = delete;

 private:
  bool outermost_;
};

}  // namespace console
