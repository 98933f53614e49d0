#include "platform/vcl/error_report.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <new>

#include "platform/vcl/application.h"
#include "platform/vcl/exceptions.h"
#include "platform/win/message_box.h"

namespace vcl {
namespace {

// The error's address: the code that raised it. An error that nothing catches reaches the
// terminate handler with the stack as the throw left it: above this handler lie the frames of
// the language's run-time library (terminate, throw, for exhausted memory also new), and the
// frame just above those is the raising code.
bool in_runtime(void* frame) {
  Dl_info info;
  if (!dladdr(frame, &info) || !info.dli_fname) return false;
  for (const char* library : {"libstdc++", "libgcc_s", "libasan", "libubsan"}) {
    if (std::strstr(info.dli_fname, library)) return true;
  }
  return false;
}

const void* raise_address() {
  void* frames[64];
  const int count = backtrace(frames, 64);
  int i = 0;
  while (i < count && !in_runtime(frames[i])) ++i;
  while (i < count && in_runtime(frames[i])) ++i;
  return i < count ? frames[i] : nullptr;
}

[[noreturn]] void report(const char* class_name, const std::string& message, const void* address) {
  const std::string text = ErrorReportText(class_name, ModuleName(), address, message);
  win::MessageBoxA(nullptr, text.c_str(), "Anwendungsfehler",
                   win::MB_OK | win::MB_ICONERROR | win::MB_TASKMODAL);
  Halt(1);
}

[[noreturn]] void report_unhandled() {
  // Ended for another reason than an error (a broken program): nothing to report.
  if (!std::current_exception()) std::abort();
  const void* address = raise_address();
  try {
    throw;
  } catch (const Exception& error) {
    report(error.ClassName(), error.Message(), address);
  } catch (const std::bad_alloc&) {
    const EOutOfMemory error;
    report(error.ClassName(), error.Message(), address);
  } catch (const std::exception& error) {
    report("Exception", error.what(), address);
  } catch (...) {
    report("Exception", "Unbekannter Fehler", address);
  }
}

}  // namespace

std::string ErrorReportText(const char* class_name, const std::string& module, const void* address,
                            const std::string& message) {
  char digits[2 * sizeof(void*) + 1];
  std::snprintf(digits, sizeof digits, "%0*" PRIXPTR, static_cast<int>(2 * sizeof(void*)),
                reinterpret_cast<std::uintptr_t>(address));
  return std::string("Exception ") + class_name + " im Modul " + module + " bei " + digits + ".\n" + message +
         ".";
}

std::string ModuleName() {
  std::error_code failed;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
  return failed ? std::string(program_invocation_short_name) : program.filename().string();
}

void InstallErrorReport() {
  std::set_terminate(report_unhandled);
}

}  // namespace vcl
