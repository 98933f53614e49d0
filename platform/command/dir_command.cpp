// DIR: the listing of a directory, or of the names in it that a pattern matches; with
// /S of every folder below it too.
#include "platform/command/dir_command.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/command/console_io.h"
#include "platform/command/dir_folder.h"
#include "platform/command/dir_listing.h"
#include "platform/command/dir_order.h"
#include "platform/command/dir_output.h"
#include "platform/command/dir_switches.h"
#include "platform/command/error_message.h"
#include "platform/command/is_directory.h"
#include "platform/command/messages.h"
#include "platform/command/names.h"
#include "platform/dos/listing.h"
#include "platform/dos/path.h"
#include "platform/host/names.h"

namespace command {

namespace {

struct Request {
  std::string name;  // the path typed, empty for the current directory
  DirOptions options;
};

// Whether a word names something that exists: an entry, or a pattern that matches one.
bool names_an_entry(const std::string& word) {
  return static_cast<bool>(find_matches(word, false));
}

// Takes the words after DIR; false after a message for a word it does not take. Every
// message of DIR goes to standard output, as DOS wrote them, so that a redirected
// listing says why it failed.
bool read_request(const Simple& command, Request& out) {
  bool have_name = false;
  for (std::size_t i = 1; i < command.words.size(); ++i) {
    const Word& word = command.words[i];
    if (word.is_switch()) {
      DirOptions options = out.options;
      std::string bad;
      const SwitchVerdict verdict = read_switches(word.text, options, bad);
      if (verdict == SwitchVerdict::taken) {
        out.options = std::move(options);
        continue;
      }
      // "/etc" is no switch of DIR's: a host path where it names something.
      if (!names_an_entry(word.text)) {
        say(std::string{verdict == SwitchVerdict::invalid_switch ? message::kInvalidSwitch
                                                                 : message::kInvalidParameter} +
            " - " + bad);
        return false;
      }
    }
    if (have_name) {
      say(std::string{message::kTooManyParameters} + " - " + word.text);
      return false;
    }
    out.name = word.text;
    have_name = true;
  }
  return true;
}

// What the request lists: a directory whole, or the names in a folder that the last
// name matches. A last name that DOS cannot hold (a ">" in it) is such a name too: it
// matches only an entry of that very name.
dos::Result<> locate(const std::string& name, dos::Path& folder, std::string& pattern) {
  pattern = "*";
  dos::Result<dos::Path> whole = dos::resolve(name);
  if (whole) folder = *whole;
  if (whole && is_directory(folder.host)) return {};
  if (!whole && whole.error() != dos::Error::invalid_name) return host::fail(whole.error());
  std::string folder_name;
  split_last(name, folder_name, pattern);
  const dos::Result<dos::Path> above = dos::resolve(folder_name);
  if (above) folder = *above;
  if (pattern.empty()) pattern = "*";  // "SUB\" of a missing SUB: nothing matches below
  if (!above) return host::fail(above.error());
  return {};
}

std::string lower_case(std::string_view cp437) {
  std::string out{cp437};
  for (char& c : out) {
    // The letter whose upper case this is, for the letters that have one.
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
      continue;
    }
    for (int b = 0x80; b < 0x100; ++b)
      if (dos::upper_case(static_cast<char>(b)) == c && static_cast<char>(b) != c) {
        c = static_cast<char>(b);
        break;
      }
  }
  return out;
}

struct Counts {
  std::uint64_t files = 0, bytes = 0, directories = 0;
  void add(const Counts& other) {
    files += other.files;
    bytes += other.bytes;
    directories += other.directories;
  }
};

// A folder's DOS name joined with a name in it.
std::string joined(std::string_view dos_folder, std::string_view name) {
  std::string out{dos_folder};
  if (out.empty() || out.back() != '\\') out += '\\';
  out += name;
  return out;
}

// The order in which a folder's entries are listed.
std::vector<std::uint32_t> order_of(const Folder& folder, const DirOptions& options) {
  if (options.sorted) return listing_order(folder, options.order);
  // The host's own order, as DOS keeps the disk's, but "." and ".." first as on a disk.
  std::vector<std::uint32_t> order(folder.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  std::stable_partition(order.begin(), order.end(),
                        [&](std::uint32_t i) { return folder.is_dot(folder[i]); });
  return order;
}

// Writes the listed entries of one folder in their order, as lines, wide rows or bare
// names (with /S their full names), and counts them.
Counts write_entries(const Folder& folder, const std::vector<std::uint32_t>& order, const DirOptions& options,
                     std::string_view dos_folder, ListingOutput& out) {
  Counts counts;
  WideRows wide{out.text()};
  for (const std::uint32_t i : order) {
    const FolderEntry& entry = folder[i];
    if (!entry.listed) continue;
    if (options.bare && folder.is_dot(entry)) continue;
    const std::string_view shown = folder.name(entry);
    const std::string lowered = options.lower_case ? lower_case(shown) : std::string{};
    const std::string_view name = options.lower_case ? std::string_view{lowered} : shown;
    if (options.bare) {
      std::string& text = out.text();
      if (options.subfolders)
        text += joined(dos_folder, name);
      else
        text += name;
      text += "\r\n";
    } else if (options.wide) {
      wide.add(name, entry.directory());
    } else {
      append_entry(out.text(), entry.modified, entry.directory(), entry.size, name, options.separators);
    }
    out.commit();
    if (entry.directory()) {
      ++counts.directories;
    } else {
      ++counts.files;
      counts.bytes += entry.size;
    }
  }
  wide.finish();
  return counts;
}

// Where a listing with subfolders cannot go on, it says so in the listing itself: under
// the folder's heading, or in a bare listing as a line that names the folder.
void say_cannot_go_on(std::string_view dos_folder, dos::Error error, const DirOptions& options,
                      ListingOutput& out) {
  std::string& text = out.text();
  if (options.bare) {
    text += std::string{error_message(error)} + " - " + std::string{dos_folder} + "\r\n";
  } else {
    append_directory(text, dos_folder);
    text += std::string{error_message(error)} + "\r\n\r\n";
  }
  out.commit();
}

// Lists one folder of a listing with subfolders; gives back the host names of the
// subfolders to descend into, in the listing's order (only they are kept while the walk is
// below), or why the folder could not be read.
dos::Result<std::vector<std::string>> list_folder(const dos::DirectoryHandle& handle,
                                                  std::string_view dos_folder, bool root,
                                                  const std::string& pattern, const DirOptions& options,
                                                  ListingOutput& out, Counts& totals) {
  Folder folder;
  if (const dos::Result<> read = folder.read(handle, pattern, options.attributes, root, true); !read)
    return host::fail(read.error());
  const std::vector<std::uint32_t> order = order_of(folder, options);
  const bool any = std::any_of(order.begin(), order.end(), [&](std::uint32_t i) { return folder[i].listed; });
  if (any && !options.bare) append_directory(out.text(), dos_folder);
  const Counts counts = write_entries(folder, order, options, dos_folder, out);
  if (any && !options.bare) {
    append_files(out.text(), counts.files, counts.bytes, options.separators);
    out.text() += "\r\n";
    out.commit();
  }
  totals.add(counts);
  std::vector<std::string> below;
  for (const std::uint32_t i : order)
    if (folder[i].host_size != 0) below.emplace_back(folder.host_name(folder[i]));
  return below;
}

// A folder on the way down: which it is, how long the DOS name is above it, and the
// subfolders still to list.
struct Level {
  dos::DirectoryHandle::Identity identity;
  std::size_t name_above = 0;
  std::vector<std::string> below;
  std::size_t next = 0;
};

// A folder, then each of its subfolders in the listing's order, at any depth: the walk holds
// the handle of the folder it is in, and goes down and back up by handles, never by a path.
// A folder below that cannot be read is named in the listing with the reason; the first
// one unread is a folder not found, as without subfolders.
void list_tree(dos::DirectoryHandle handle, std::string dos_folder, bool root, const std::string& pattern,
               const DirOptions& options, ListingOutput& out, Counts& totals) {
  dos::Result<std::vector<std::string>> top =
      list_folder(handle, dos_folder, root, pattern, options, out, totals);
  if (!top) return;
  std::vector<Level> levels;
  levels.push_back({handle.identity(), dos_folder.size(), std::move(*top)});
  while (!levels.empty() && !out.stopped()) {
    Level& level = levels.back();
    if (level.next == level.below.size()) {
      const std::size_t name_above = level.name_above;
      levels.pop_back();
      if (levels.empty()) break;
      dos_folder.resize(name_above);
      dos::Result<dos::DirectoryHandle> up = handle.above(levels.back().identity);
      if (!up) {
        // Moved meanwhile: the folders left to list are out of reach.
        say_cannot_go_on(dos_folder, up.error(), options, out);
        break;
      }
      handle = std::move(*up);
      continue;
    }
    const std::string& name = level.below[level.next++];
    const std::size_t name_above = dos_folder.size();
    if (dos_folder.back() != '\\') dos_folder += '\\';
    dos_folder += host::shown_name(name);
    dos::Result<dos::DirectoryHandle> down = handle.below(name);
    dos::Result<std::vector<std::string>> below =
        down ? list_folder(*down, dos_folder, false, pattern, options, out, totals)
             : host::fail(down.error());
    if (!below) {
      say_cannot_go_on(dos_folder, below.error(), options, out);
      dos_folder.resize(name_above);
      continue;
    }
    handle = std::move(*down);
    levels.push_back({handle.identity(), name_above, std::move(*below)});
  }
}

}  // namespace

int dir_command(const Simple& command) {
  Request request;
  if (!read_request(command, request)) return 1;
  const DirOptions& options = request.options;

  dos::Path folder;
  std::string pattern;
  if (const dos::Result<> located = locate(request.name, folder, pattern); !located) {
    say(error_message(located.error()));
    return 1;
  }

  // The entries are read before anything is written, so that a listing redirected into
  // its own directory shows its file as DOS did: still empty.
  ListingOutput out{options.pause};
  const std::string shown_folder = dos::spelled(folder);
  const bool root = folder.dos.size() <= 3;
  const bool exists = is_directory(folder.host);
  const dos::Volume volume = dos::volume_of(exists ? folder.host : "/").value_or({});
  if (!options.bare) append_volume(out.text(), folder.drive, volume.serial);
  Counts totals;
  dos::Result<dos::DirectoryHandle> handle = dos::DirectoryHandle::open(folder.host);
  if (options.subfolders) {
    if (exists && handle) list_tree(std::move(*handle), shown_folder, root, pattern, options, out, totals);
  } else {
    if (!options.bare) append_directory(out.text(), shown_folder);
    Folder entries;
    if (exists && handle)
      // A folder that cannot be read lists as an empty one: "Datei nicht gefunden".
      static_cast<void>(entries.read(*handle, pattern, options.attributes, root, false));
    totals = write_entries(entries, order_of(entries, options), options, shown_folder, out);
  }
  const bool found = totals.files + totals.directories > 0;
  if (!found) {
    // With /S nothing has named the folder yet.
    if (options.subfolders && !options.bare) append_directory(out.text(), shown_folder);
    out.text() += message::kFileNotFound;
    out.text() += "\r\n";
  } else if (!options.bare) {
    if (options.subfolders) append_totals_title(out.text());
    append_files(out.text(), totals.files, totals.bytes, options.separators);
    append_directories(out.text(), totals.directories, volume.free_bytes, options.separators);
  }
  if (!out.finish()) {
    if (out.write_failed()) complain(message::kDiskFull);
    return 1;
  }
  return found ? 0 : 1;
}

}  // namespace command
