// Files as a DOS program uses them: open, create, read, write, truncate and close through
// a handle, delete, rename, make and remove directories, and the entries of a directory
// that match a name with wildcards. Every operation gives back a dos::Result: what it made,
// or for one that makes nothing (Result<>) whether it was done; none throws.
//
// DOS's read-only attribute is a file that nobody may write (no write bit in its mode):
// such a file is refused for writing and for deletion, whoever runs the program, as DOS
// refused it. A hidden file is one whose name starts with "."; a system file is anything
// that is neither a regular file nor a directory (devices, pipes, sockets, dangling links).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/errors.h"
#include "platform/dos/listing.h"
#include "platform/dos/path.h"
#include "platform/dos/result.h"
#include "platform/host/new_file.h"

namespace dos {

enum class Access { read, write, read_write };

// Which files an open takes. A file opened for writing is never reached through a symbolic
// link at its own name, whatever it takes: a link there is access_denied, so that writing
// a name cannot change a file elsewhere. `regular_only` takes only a regular file, and
// never through a link: a directory, a device, a pipe or a socket is access_denied, as DOS
// refused a device that an operation cannot use. That is what a program's own work files
// want; `anything` also takes devices, as the interpreter's TYPE does.
enum class Takes { anything, regular_only };
enum class Origin { start, current, end };

// An open file. Closes itself when dropped; close() reports what the host says.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool is_open() const { return descriptor_ >= 0; }
  // A device (a character device such as a printer or a terminal, a pipe, a socket) rather
  // than a file on a disk: DOS reports their failures differently.
  bool is_device() const { return device_; }
  // Whether `path` names this open file (the same host file, whatever its name).
  bool is_same_file(const Path& path) const;

  // Reads up to `size` bytes: how many it read, 0 at the end of the file.
  Result<std::size_t> read(char* buffer, std::size_t size);
  // Writes all the bytes unless the host stops: a full medium is disk_full, as DOS reports
  // a short write.
  Result<> write(std::string_view bytes);
  // Makes sure that the medium has room for the bytes from `offset` to `offset + length`,
  // so that writing them cannot find it full, without changing the file's length. Errors:
  // disk_full (also where a limit on the size of files lies below), and whatever the host
  // says when it cannot reserve room (a medium that does not know how).
  Result<> reserve(std::uint64_t offset, std::uint64_t length);
  // Gives back room reserved from `offset` on for `length` bytes, beyond the file's end.
  void release(std::uint64_t offset, std::uint64_t length);
  // Cuts or extends the file to `length` bytes; a device or a directory has no length and
  // ignores it.
  Result<> truncate(std::uint64_t length);
  // Moves to `offset` from `origin`: the position reached, from the start.
  Result<std::uint64_t> seek(std::int64_t offset, Origin origin);
  Result<> close();

  // The host's descriptor, to hand the file to a child program as a standard handle.
  int descriptor() const { return descriptor_; }

 private:
  friend Result<File> open_file(const Path&, Access, Takes);
  friend Result<File> create_file(const Path&, Takes);
  friend Result<File> append_file(const Path&);
  friend Result<struct Temporary> create_temporary(const Path&);
  File(int descriptor, bool device) : descriptor_(descriptor), device_(device) {}

  int descriptor_ = -1;
  bool device_ = false;
};

// Opens an existing file. Errors: file_not_found, path_not_found, access_denied (also for a
// directory and for writing a read-only file), too_many_open_files, sharing_violation,
// and the critical errors of the medium.
Result<File> open_file(const Path& path, Access access, Takes takes = Takes::anything);
// Creates a file with normal attributes, or cuts an existing one to 0 bytes, and opens it
// for reading and writing. Errors as open_file; disk_full when no entry can be made.
Result<File> create_file(const Path& path, Takes takes = Takes::anything);
// Opens a regular file for writing at its end, creating it when it is missing; refused as
// create_file refuses with Takes::regular_only (">>" of the interpreter).
Result<File> append_file(const Path& path);
// A new, empty file beside `path` (in the same directory, so that it can take its place by
// replace_file) that no one sees meanwhile: it has no name (a hidden one where the file
// system makes no unnamed files), and it is gone when it goes without taking the place,
// also when the program ends by a signal.
struct Temporary {
  File file;
  host::NewFile made;
};
Result<Temporary> create_temporary(const Path& path);
// Puts the temporary file in the place of `to`, replacing what stands there in one step: a
// reader sees the old file or the new one, never a part.
Result<> replace_file(Temporary& from, const Path& to);

// Whether the name is a device rather than a file on a disk.
bool is_device(const Path& path);

// Deletes one file. A directory and a read-only file are access_denied.
Result<> delete_file(const Path& path);
// Gives a file or directory a new name, never replacing an existing one (file_exists).
// Names on different drives or host file systems are not_same_device.
Result<> rename_file(const Path& from, const Path& to);
Result<> make_directory(const Path& path);
Result<> remove_directory(const Path& path);
// Whether this program may make files in the host folder `host_path` now (it exists, is a
// folder, is writable and not on a read-only mount).
bool can_write_in(const std::string& host_path);

// A directory entry that matched a name, with DOS's attributes.
struct Found {
  Path path;    // its full path
  Entry entry;  // its name, size and time, as the listing gives them
  bool hidden = false;
  bool system = false;
  bool read_only = false;

  // A file with normal attributes: neither a directory nor hidden nor a system file. Only
  // such files are taken where a name with wildcards deletes or copies, as DOS spared its
  // hidden and system files.
  bool normal() const { return !entry.directory && !hidden && !system; }
};

// The entries of the directory that `pattern` lies in whose names match its last name
// (dos::matches, platform/dos/wildcard.h), in the order the host keeps them, "." and ".." left out. A last
// name without wildcards matches only the entry it resolved to. Errors: path_not_found when the directory is
// missing, file_not_found when nothing matches, access_denied when the directory cannot be read.
Result<std::vector<Found>> find_entries(const Path& pattern);

}  // namespace dos
