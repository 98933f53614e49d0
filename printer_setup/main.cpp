// mutari: shows the print-setup dialog once, starting on the system's default printer, and
// ends. A confirmed choice lives in the printer object of this run only.
#include "platform/vcl/application.h"
#include "platform/vcl/dialogs.h"

int main() {
  vcl::StartProgram();
  // Not freed before the end: the class library frees it with its other objects.
  auto* dialog = new vcl::TPrinterSetupDialog(nullptr);
  dialog->RunSetup();
  vcl::Halt(0);
}
