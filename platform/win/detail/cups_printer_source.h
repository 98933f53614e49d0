// Internal to this layer: the printer source that printer_source() gives when no other is
// set, the CUPS destinations.
#pragma once

#include "platform/win/printer_source.h"

namespace win {

namespace detail {

// The CUPS destinations, their default and their paper, asked over the one print server
// connection; one for the whole program.
PrinterSource& cups_printer_source();

}  // namespace detail

}  // namespace win
