#include "platform/command/dir_folder.h"

#include <limits>

#include "platform/dos/listing.h"
#include "platform/dos/wildcard.h"
#include "platform/host/names.h"

namespace command {

dos::Result<> Folder::read(const dos::DirectoryHandle& host_folder, std::string_view pattern,
                           const AttributeFilter& filter, bool root, bool descend) {
  names_.clear();
  entries_.clear();
  bool full = false;
  const dos::Result<> read = dos::read_directory(host_folder, [&](const dos::EntryView& view) {
    const bool dot = view.host_name == "." || view.host_name == "..";
    if (full || (dot && root)) return;  // a root directory has neither
    FolderEntry entry;
    if (view.directory)
      entry.attributes |= kDirectoryAttribute;
    else
      entry.attributes |= kArchiveAttribute;
    if (!dot && view.host_name.front() == '.') entry.attributes |= kHiddenAttribute;
    if (view.read_only) entry.attributes |= kReadOnlyAttribute;
    if (view.system) entry.attributes |= kSystemAttribute;
    const std::string shown = host::shown_name(view.host_name);
    entry.listed = filter.admits(entry.attributes) && dos::matches(pattern, shown);
    const bool hidden = (entry.attributes & kHiddenAttribute) != 0;
    const bool enter =
        descend && view.real_directory && !dot && (!hidden || !(filter.excluded & kHiddenAttribute));
    if (!entry.listed && !enter) return;
    if (names_.size() + shown.size() + view.host_name.size() > std::numeric_limits<std::uint32_t>::max()) {
      full = true;
      return;
    }
    entry.size = view.size;
    entry.modified = view.modified;
    entry.name_at = static_cast<std::uint32_t>(names_.size());
    entry.name_size = static_cast<std::uint8_t>(shown.size());
    names_ += shown;
    if (enter) {
      entry.host_size = static_cast<std::uint8_t>(view.host_name.size());
      names_ += view.host_name;
    }
    entries_.push_back(entry);
  });
  if (!read) return read;
  if (full) return host::fail(dos::Error::insufficient_memory);
  return {};
}

}  // namespace command
