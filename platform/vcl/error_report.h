// The report of an error that nothing handles: a message box captioned "Anwendungsfehler"
// with the text "Exception CLASS im Modul MODULE bei ADDRESS." and, on the next line, the
// error's message and a full stop. The module is the program file's name as it lies on disk
// ("mutari"); the address is where the error was raised, as the pointer format shows it:
// upper-case hexadecimal digits, as many as a pointer has (16 here). Closing the box ends the
// program with exit code 1.
#pragma once

#include <string>

namespace vcl {

// The box's text.
std::string ErrorReportText(const char* class_name, const std::string& module, const void* address,
                            const std::string& message);

// The program file's name.
std::string ModuleName();

// From now on an error that leaves the program unhandled is reported as above: an
// Exception with its class and message, a std::bad_alloc as EOutOfMemory, anything else
// as Exception with its what().
void InstallErrorReport();

}  // namespace vcl
