// One folder as DIR lists it: its entries read once into compact records (the shown
// names side by side in one block), with DOS's attributes, those that the listing
// shows and, for /S, the subfolders to descend into. A folder of a million entries takes
// a few tens of bytes per entry beyond its names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/errors.h"
#include "platform/dos/listing.h"

namespace command {

// DOS's attributes of an entry, as DIR's /A selects them. On the host: H a name that
// begins with ".", D a directory, R nobody may write it, S neither a regular file nor a
// directory (devices, pipes, dangling links), A every entry that is not a directory, as
// every file on DOS was archived until a backup cleared the bit.
enum Attribute : std::uint8_t {
  kDirectoryAttribute = 1,
  kHiddenAttribute = 2,
  kReadOnlyAttribute = 4,
  kArchiveAttribute = 8,
  kSystemAttribute = 16,
};

// Which entries are listed: those that have every `required` attribute and none of the
// `excluded`. Without /A the hidden ones are left out, as DOS's DIR left out its hidden
// files; /A alone lists everything.
struct AttributeFilter {
  std::uint8_t required = 0;
  std::uint8_t excluded = kHiddenAttribute;
  bool admits(std::uint8_t attributes) const {
    return (attributes & required) == required && (attributes & excluded) == 0;
  }
};

struct FolderEntry {
  std::uint64_t size = 0;
  std::int64_t modified = 0;    // seconds since 1970 (UTC)
  std::uint32_t name_at = 0;    // in the folder's block of names: the name as DOS shows it,
  std::uint8_t name_size = 0;   // then, for a subfolder to descend into, its host name
  std::uint8_t host_size = 0;   // 0 unless it is such a subfolder
  std::uint8_t attributes = 0;  // Attribute bits
  bool listed = false;          // the listing shows it; else it is only descended into
  bool directory() const { return (attributes & kDirectoryAttribute) != 0; }
};

class Folder {
 public:
  // Reads the entries of `host_folder` that the listing shows: those whose names match
  // `pattern` (DOS's wildcards) and that `filter` admits; "." and ".." except in a root.
  // With `descend`, also every real subfolder (not a link, not "." or "..") that is not
  // hidden or that the filter lets hidden entries through. Errors: those of
  // dos::read_directory, insufficient_memory past 4 GB of names.
  dos::Result<> read(const dos::DirectoryHandle& host_folder, std::string_view pattern,
                     const AttributeFilter& filter, bool root, bool descend);

  std::size_t size() const { return entries_.size(); }
  const FolderEntry& operator[](std::size_t i) const { return entries_[i]; }
  std::string_view name(const FolderEntry& e) const {
    return std::string_view{names_}.substr(e.name_at, e.name_size);
  }
  std::string_view host_name(const FolderEntry& e) const {
    return std::string_view{names_}.substr(e.name_at + e.name_size, e.host_size);
  }
  // "." or ".."
  bool is_dot(const FolderEntry& e) const {
    const std::string_view n = name(e);
    return n == "." || n == "..";
  }

 private:
  std::string names_;
  std::vector<FolderEntry> entries_;
};

}  // namespace command
