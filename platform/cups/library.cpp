#include "platform/cups/library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <type_traits>

namespace cups {
namespace {

constexpr char kLibrary[] = "libcups.so.2";

std::mutex mutex;
void* library = nullptr;
Calls calls;

// Ends the program as the loader would have at its start: at once, from whichever thread asked
// (mutari asks on one of its own while its display opens), running nothing that exit() would.
[[noreturn]] void missing(const char* reason) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, reason ? reason : kLibrary);
  _exit(127);
}

void load() {
  library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) missing(dlerror());
  auto find = [](auto& call, const char* name) {
    call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
    if (!call) missing(dlerror());
  };
#define VERLINO_CUPS_FIND(name) find(calls.name, #name);
  VERLINO_CUPS_CALLS(VERLINO_CUPS_FIND)
#undef VERLINO_CUPS_FIND
}

}  // namespace

const Calls& lib() {
  std::lock_guard lock(mutex);
  if (!library) load();
  return calls;
}

void let_go() {
  // Under AddressSanitizer the library stays: the leak check at the end would find libcups'
  // own memory held only by a library that is no longer mapped, and could name none of the
  // calls that took it.
#ifndef __SANITIZE_ADDRESS__
  std::lock_guard lock(mutex);
  if (!library) return;
  dlclose(library);
  library = nullptr;
  calls = {};
#endif
}

}  // namespace cups
