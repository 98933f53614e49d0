#include "platform/zanopress/job_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <optional>

#include "platform/cp437/cp437.h"
#include "platform/dos/path.h"
#include "platform/installed/installed.h"

namespace zanopress {
namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// The existing file that DOS finds for a host name, or nothing. A name that CP437 cannot
// hold, or that DOS does not allow, is not DOS's to find.
std::optional<std::string> found_as_dos(const std::string& name) {
  bool lossy = false;
  const std::string dos_name = cp437::from_utf8(name, '?', &lossy);
  if (lossy) return std::nullopt;
  const dos::Result<dos::Path> path = dos::resolve(dos_name);
  if (!path || !exists(path->host)) return std::nullopt;
  return path->host;
}

// `host` relative to the working folder again when `name` was relative and it lies below.
std::string in_form_of(const std::string& name, const std::string& host) {
  if (name.starts_with('/')) return host;
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return host;
  std::string folder = buffer;
  if (folder != "/") folder += '/';
  return host.starts_with(folder) ? host.substr(folder.size()) : host;
}

}  // namespace

FoundJob find_job(const std::string& name) {
  if (name.empty() || exists(name)) return {name};
  if (const auto host = found_as_dos(name)) return {in_form_of(name, *host)};
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return {name};
  const std::string shared = installed::shared_file(name);
  if (exists(shared)) return {shared, true};
  if (const auto host = found_as_dos(shared)) return {*host, true};
  return {name};
}

}  // namespace zanopress
