// DIR: the listing of a directory, or of the names in it that a pattern matches.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/command/commands.h"
#include "platform/command/console_io.h"
#include "platform/command/dir_listing.h"
#include "platform/command/dir_order.h"
#include "platform/command/messages.h"
#include "platform/command/names.h"
#include "platform/dos/wildcard.h"
#include "platform/host/cp437_handle.h"

namespace command {

namespace {

struct Request {
  std::string name;  // the path typed, empty for the current directory
  bool sorted = false;
  std::vector<SortKey> order;
};

// Takes the words after DIR; false after a message for a word it does not take.
bool read_request(const Simple& command, Request& out) {
  bool have_name = false;
  for (std::size_t i = 1; i < command.words.size(); ++i) {
    const Word& word = command.words[i];
    if (word.is_switch()) {
      const std::string_view text{word.text};
      if (text.size() >= 2 && (text[1] == 'O' || text[1] == 'o')) {
        std::string_view letters = text.substr(2);
        if (!letters.empty() && letters.front() == ':') letters.remove_prefix(1);
        char bad = 0;
        if (!parse_order(letters, out.order, bad)) {
          complain(std::string{message::kInvalidParameter} + " - " + bad);
          return false;
        }
        out.sorted = true;
        continue;
      }
      complain(std::string{message::kInvalidSwitch} + " - " + std::string{text.substr(1)});
      return false;
    }
    if (have_name) {
      complain(std::string{message::kTooManyParameters} + " - " + word.text);
      return false;
    }
    out.name = word.text;
    have_name = true;
  }
  return true;
}

}  // namespace

int dir_command(const Simple& command) {
  Request request;
  if (!read_request(command, request)) return 1;

  // A directory is listed whole; otherwise the last name is a pattern in its folder.
  dos::Path folder;
  std::string pattern = "*";
  dos::Error error = dos::resolve(request.name, folder);
  if (error == dos::Error::none && !is_directory(folder.host)) {
    std::string folder_name;
    split_last(request.name, folder_name, pattern);
    error = dos::resolve(folder_name, folder);
    if (pattern.empty()) pattern = "*";  // "SUB\" of a missing SUB: nothing matches below
  }
  if (error != dos::Error::none) {
    complain(error_message(error));
    return 1;
  }

  // The entries are read before anything is written, so that a listing redirected into
  // its own directory shows its file as DOS did: still empty.
  std::vector<dos::Entry> entries;
  std::vector<dos::Entry> shown;
  const bool root = folder.dos.size() <= 3;
  if (dos::list_directory(folder.host, entries) == dos::Error::none) {
    for (dos::Entry& entry : entries) {
      const bool dot_entry = entry.name == "." || entry.name == "..";
      if (dot_entry && root) continue;  // a root directory has neither
      // Hidden files (a leading ".") are not listed, as DOS's DIR left hidden files out.
      if (!dot_entry && entry.host_name.front() == '.') continue;
      if (dos::matches(pattern, entry.name)) shown.push_back(std::move(entry));
    }
  }
  dos::Volume volume;
  dos::volume_of(is_directory(folder.host) ? folder.host : "/", volume);
  host::write_text(kOutput, listing_header(folder.drive, volume.serial, dos::spelled(folder)));
  if (shown.empty()) {
    say(message::kFileNotFound);
    return 1;
  }
  if (request.sorted) {
    sort_entries(shown, request.order);
  } else {
    // The host's own order, as DOS keeps the disk's, but "." and ".." first as on a disk.
    std::stable_partition(shown.begin(), shown.end(),
                          [](const dos::Entry& e) { return e.name == "." || e.name == ".."; });
  }

  std::uint64_t files = 0, bytes = 0, directories = 0;
  std::string text;
  for (const dos::Entry& entry : shown) {
    text += listing_entry(entry);
    if (entry.directory) {
      ++directories;
    } else {
      ++files;
      bytes += entry.size;
    }
  }
  text += listing_summary(files, bytes, directories, volume.free_bytes);
  if (!host::write_text(kOutput, text)) {
    complain(message::kDiskFull);
    return 1;
  }
  return 0;
}

}  // namespace command
