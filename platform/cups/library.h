// libcups, loaded when a program first speaks to a print server rather than when it starts.
//
// The library brings some two dozen others with it (TLS, Kerberos, zeroconf, D-Bus), which
// cost a program about 5 MB and 6 ms before its first line of code: zanprint writing a PDF
// needs none of it, and mutari's dialog should not wait for it longer than it must. So the
// programs are not linked with libcups; the calls they make are looked up in it the first
// time one is needed, and made through cups::lib().
//
// A system without libcups.so.2 ends the program at that point, with the loader's reason and
// exit code 127, as it would have ended at its start.
//
// A program that goes on long after its last exchange (mutari's dialog, open until the user
// answers) lets the library go again with let_go(); a later call loads it anew.
#pragma once

#include <cups/cups.h>

namespace cups {

// Every libcups call that the programs make.
#define VERLINO_CUPS_CALLS(X) \
  X(cupsCopyDestInfo)         \
  X(cupsDoIORequest)          \
  X(cupsDoRequest)            \
  X(cupsEncodeOptions2)       \
  X(cupsEncryption)           \
  X(cupsFindDestDefault)      \
  X(cupsFindDestSupported)    \
  X(cupsFreeDestInfo)         \
  X(cupsFreeDests)            \
  X(cupsGetDests2)            \
  X(cupsGetNamedDest)         \
  X(cupsGetOption)            \
  X(cupsLastError)            \
  X(cupsLastErrorString)      \
  X(cupsServer)               \
  X(cupsUser)                 \
  X(httpAssembleURI)          \
  X(httpClose)                \
  X(httpConnect2)             \
  X(httpError)                \
  X(httpGetFd)                \
  X(httpGetStatus)            \
  X(httpSeparateURI)          \
  X(ippAddInteger)            \
  X(ippAddString)             \
  X(ippAddStrings)            \
  X(ippDelete)                \
  X(ippFindAttribute)         \
  X(ippFindNextAttribute)     \
  X(ippGetCount)              \
  X(ippGetInteger)            \
  X(ippGetString)             \
  X(ippGetValueTag)           \
  X(ippNewRequest)            \
  X(ippPort)                  \
  X(pwgMediaForLegacy)        \
  X(pwgMediaForPPD)           \
  X(pwgMediaForPWG)

struct Calls {
#define VERLINO_CUPS_MEMBER(name) decltype(&::name) name = nullptr;
  VERLINO_CUPS_CALLS(VERLINO_CUPS_MEMBER)
#undef VERLINO_CUPS_MEMBER
};

// The calls, libcups loaded on the first use from any thread.
const Calls& lib();

// Unloads libcups, with the libraries that came with it. Only when nothing that it made is
// left (connections, requests, destinations, options), no call is running, and no thread but
// this one that will end later has made a call that keeps libcups' state for the thread (all
// but plain readers of a connection such as httpGetFd, which the deadline's watch makes):
// libcups frees that state with its own code as the thread ends.
void let_go();

}  // namespace cups
