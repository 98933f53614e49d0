#include "console/files.h"

#include <vector>

#include "console/detail/channels.h"
#include "console/detail/error_numbers.h"
#include "console/detail/file_errors.h"
#include "console/run_error.h"
#include "platform/dos/files.h"
#include "platform/dos/path.h"

namespace console {

namespace {

// A name for file_rename: no wildcards, and not a file that a channel holds open.
dos::Path rename_operand(const Text& name) {
  const dos::Path path = detail::resolved_name(name, kPathNotFound);
  if (dos::has_wildcards(name.bytes())) run_error(kBadFileName);
  if (detail::channel_holds(path)) run_error(kAlreadyOpen);
  return path;
}

}  // namespace

void file_delete(const Text& name) {
  OperationEntry entry{__builtin_return_address(0)};
  const dos::Path pattern = detail::resolved_name(name, kFileNotFound);
  const dos::Result<std::vector<dos::Found>> found = dos::find_entries(pattern);
  switch (const dos::Error e = found.error()) {
    case dos::Error::none: break;
    case dos::Error::file_not_found:
    case dos::Error::path_not_found: run_error(kFileNotFound);
    default: run_error(detail::refusal_error(e, false));
  }
  bool matched = false;
  for (const dos::Found& candidate : *found) {
    if (!candidate.normal()) continue;
    matched = true;
    if (detail::channel_holds(candidate.path)) run_error(kAlreadyOpen);
    const dos::Result<> deleted = dos::delete_file(candidate.path);
    if (!deleted && deleted.error() != dos::Error::file_not_found)
      run_error(detail::refusal_error(deleted.error(), false));
  }
  if (!matched) run_error(kFileNotFound);
}

void file_rename(const Text& old_name, const Text& new_name) {
  OperationEntry entry{__builtin_return_address(0)};
  const dos::Path to = rename_operand(new_name);
  const dos::Path from = rename_operand(old_name);
  switch (const dos::Error e = dos::rename_file(from, to).error()) {
    case dos::Error::none: return;
    case dos::Error::file_not_found: run_error(kFileNotFound);
    case dos::Error::path_not_found: run_error(kPathNotFound);
    case dos::Error::file_exists: run_error(kFileExists);
    case dos::Error::not_same_device: run_error(kRenameAcrossDrives);
    default: run_error(dos::is_critical(e) ? detail::critical_error(e, false) : kIllegalCall);
  }
}

void file_change_dir(const Text& path) {
  OperationEntry entry{__builtin_return_address(0)};
  switch (const dos::Error e = dos::change_directory(path.bytes()).error()) {
    case dos::Error::none: return;
    case dos::Error::access_denied: run_error(kAccessError);
    default: run_error(dos::is_critical(e) ? detail::critical_error(e, false) : kPathNotFound);
  }
}

}  // namespace console
