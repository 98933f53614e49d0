// The printer source in use: one that a test set, else the CUPS destinations.
#include "platform/win/printer_source.h"

#include "platform/win/detail/cups_printer_source.h"

namespace win {

namespace {

PrinterSource* chosen_source = nullptr;

}  // namespace

PrinterSource& printer_source() {
  return chosen_source ? *chosen_source : detail::cups_printer_source();
}

void AskPrintersAhead() {
  PrinterSource& source = printer_source();
  if (const std::optional<std::string> entry = source.default_entry())
    source.paper_choices(entry->substr(0, entry->find(',')));
}

void SetPrinterSource(PrinterSource* source) {
  chosen_source = source;
}

}  // namespace win
