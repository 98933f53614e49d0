// The system's profile. One entry is known: "device" in section "windows", the default
// printer as "NAME,DRIVER,PORT", built from the CUPS default destination (LPDEST, PRINTER and
// the user's lpoptions first, as libcups has it). Nothing here writes the profile.
#pragma once

#include "platform/win/types.h"

namespace win {

// Copies the entry, or `fallback` when there is none, into `out`: at most size - 1 characters
// and a zero byte, as the buffer cuts it. Section and key are found without regard to case.
// Gives the number of characters copied.
DWORD GetProfileStringA(const char* section, const char* key, const char* fallback, char* out, DWORD size);

}  // namespace win
