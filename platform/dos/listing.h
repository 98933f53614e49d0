// Directory entries as DOS's find-first and find-next show them: the names in CP437 with
// size, time and the directory flag, and what a disk says about itself (serial number, free
// bytes).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/errors.h"
#include "platform/dos/result.h"

namespace dos {

struct Entry {
  std::string name;       // as DOS shows it: CP437, "?" for what CP437 cannot show
  std::string host_name;  // as the host stores it
  bool directory = false;
  std::uint64_t size = 0;        // 0 for a directory
  std::int64_t modified = 0;     // seconds since 1970 (UTC)
  std::int32_t modified_ns = 0;  // and the nanoseconds within that second
};

// One entry of a host directory while it is read: the name is valid only during the call
// that receives it, so that a reader of a million entries keeps only what it needs.
struct EntryView {
  std::string_view host_name;
  bool directory = false;       // a directory, or a link to one
  bool real_directory = false;  // a directory itself, not a link: one to descend into
  bool read_only = false;       // nobody may write it
  bool system = false;          // neither a regular file nor a directory, nor a link to one
  std::uint64_t size = 0;       // 0 for a directory
  std::int64_t modified = 0;
  std::int32_t modified_ns = 0;
};

// A host directory held open: what lies below it is reached by name from its handle, not by
// a path from the root, so that a tree of any depth can be walked (a path has a limit, a
// chain of handles none). One handle is open at a time however deep the walk goes: the way
// back up is "..", checked to be the directory that the walk came from.
class DirectoryHandle {
 public:
  // Which directory a handle holds, whatever its names.
  struct Identity {
    std::uint64_t device = 0, inode = 0;
    friend bool operator==(const Identity&, const Identity&) = default;
  };

  DirectoryHandle() = default;
  ~DirectoryHandle();
  DirectoryHandle(DirectoryHandle&& other) noexcept;
  DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;

  // Errors: path_not_found (missing or not a directory), access_denied.
  static Result<DirectoryHandle> open(const std::string& host_directory);
  // The directory `host_name` in this one, itself: a link is not followed.
  Result<DirectoryHandle> below(std::string_view host_name) const;
  // The directory above this one, when it is `expected`; path_not_found when it is not
  // (moved meanwhile) or cannot be opened.
  Result<DirectoryHandle> above(const Identity& expected) const;
  Identity identity() const { return identity_; }
  int descriptor() const { return fd_; }

 private:
  static Result<DirectoryHandle> adopt(int fd);

  int fd_ = -1;
  Identity identity_;
};

// Calls `take` for each entry of a host directory, "." and ".." included where the
// directory has them, in the host's order. Each entry is examined through the
// directory's own handle, not by a path walked again per entry. An entry that cannot be
// examined (a link to nothing) shows as a system file with the link's own data; one gone
// meanwhile is left out. Errors: path_not_found (missing or not a directory),
// access_denied.
Result<> read_directory(const std::string& host_directory, const std::function<void(const EntryView&)>& take);
Result<> read_directory(const DirectoryHandle& directory, const std::function<void(const EntryView&)>& take);

// The entries of a host directory, "." and ".." included where the directory has them,
// in the host's order. An entry that cannot be examined (a link to nothing) shows as a
// file with the link's own data. Errors: path_not_found (missing or not a directory),
// access_denied.
Result<std::vector<Entry>> list_directory(const std::string& host_directory);

// The data of one host file or directory, as list_directory gives it.
Result<Entry> examine(const std::string& host_path);

struct Volume {
  std::uint32_t serial = 0;      // from the file system's id
  std::uint64_t free_bytes = 0;  // what an ordinary user may still write
};
Result<Volume> volume_of(const std::string& host_path);

}  // namespace dos
