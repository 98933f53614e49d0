#include "platform/win/profile.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/win/printer_source.h"

namespace win {

DWORD GetProfileStringA(const char* section, const char* key, const char* fallback, char* out, DWORD size) {
  if (!out || size == 0) return 0;
  std::optional<std::string> entry;
  if (section && key && strcasecmp(section, "windows") == 0 && strcasecmp(key, "device") == 0) {
    entry = win::printer_source().default_entry();
  }
  const std::string value = entry ? *entry : (fallback ? fallback : "");
  const std::size_t length = std::min<std::size_t>(value.size(), size - 1);
  std::memcpy(out, value.data(), length);
  out[length] = '\0';
  return static_cast<DWORD>(length);
}

}  // namespace win
