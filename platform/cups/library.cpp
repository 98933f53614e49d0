#include "platform/cups/library.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace cups {
namespace {

constexpr char kLibrary[] = "libcups.so.2";

[[noreturn]] void missing(const char* reason) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, reason ? reason : kLibrary);
  std::exit(127);
}

// gnutls readies itself as it is loaded (its configuration, its random generator, its crypto
// back ends): a millisecond or two and half a megabyte that a program pays again for every
// connection it never encrypts. libcups readies it itself before its first connection
// (gnutls_global_init, in httpInitialize), so here it is told to wait for that call. A value
// that the user set stays, and the setting goes with the load: a program that this one starts
// gets the environment it was given.
void* load() {
  constexpr char kWait[] = "GNUTLS_NO_IMPLICIT_INIT";
  const bool told = std::getenv(kWait) == nullptr && setenv(kWait, "1", 0) == 0;
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (told) unsetenv(kWait);
  if (!library) missing(dlerror());
  return library;
}

Calls resolve() {
  void* library = load();
  Calls calls;
  auto find = [library](auto& call, const char* name) {
    call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
    if (!call) missing(dlerror());
  };
#define VERLINO_CUPS_FIND(name) find(calls.name, #name);
  VERLINO_CUPS_CALLS(VERLINO_CUPS_FIND)
#undef VERLINO_CUPS_FIND
  return calls;
}

}  // namespace

const Calls& lib() {
  static const Calls calls = resolve();
  return calls;
}

}  // namespace cups
