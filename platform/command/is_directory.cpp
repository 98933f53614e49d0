#include "platform/command/is_directory.h"

#include <sys/stat.h>

namespace command {

bool is_directory(const std::string& host_path) {
  struct stat st;
  return stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace command
