// Internal to the console: where the menu program called the run-time operation in
// progress, for the reports of errors that do not come through run_error (the traps).
#pragma once

namespace console::detail {

// The call site of the outermost run-time operation in progress, nullptr when none is.
const void* operation_call_site();

}  // namespace console::detail
