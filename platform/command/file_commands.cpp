// TYPE, DEL (ERASE), REN (RENAME), MD (MKDIR), RD (RMDIR) and CD (CHDIR). TYPE takes the
// devices CON and NUL; REN maps names through wildcards as COPY does.
#include "platform/command/file_commands.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/command/console_io.h"
#include "platform/command/devices.h"
#include "platform/command/error_message.h"
#include "platform/command/is_directory.h"
#include "platform/command/messages.h"
#include "platform/command/names.h"
#include "platform/dos/files.h"
#include "platform/dos/wildcard.h"
#include "platform/host/cp437_handle.h"

namespace command {

namespace {

// The names after the command, switches refused. False after a message.
bool names_of(const Simple& command, std::vector<std::string>& out, std::size_t least, std::size_t most) {
  out.clear();
  for (std::size_t i = 1; i < command.words.size(); ++i) {
    const Word& word = command.words[i];
    if (word.is_switch()) {
      complain(std::string{message::kInvalidSwitch} + " - " + word.text.substr(1));
      return false;
    }
    if (out.size() == most) {
      complain(std::string{message::kTooManyParameters} + " - " + word.text);
      return false;
    }
    out.push_back(word.text);
  }
  if (out.size() < least) {
    complain(out.empty() ? message::kParameterMissing : message::kSyntaxError);
    return false;
  }
  return true;
}

int fail(dos::Error e) {
  return complain(error_message(e));
}

bool confirmed(std::string_view question) {
  for (;;) {
    host::write_text(kOutput, question);
    host::write_text(kOutput, " ");
    const auto answer = read_line();
    if (!answer) {
      host::write_text(kOutput, "\r\n");
      return false;
    }
    if (answer->text.size() == 1 && dos::upper_case(answer->text[0]) == 'J') return true;
    if (answer->text.size() == 1 && dos::upper_case(answer->text[0]) == 'N') return false;
  }
}

}  // namespace

int type_command(const Simple& command) {
  std::vector<std::string> names;
  if (!names_of(command, names, 1, 1)) return 1;
  switch (device_named(names[0])) {
    case Device::nul: return 0;
    case Device::con: {
      const dos::Result<> read = read_console([](std::string_view piece) -> dos::Result<> {
        if (!host::write_text(kOutput, piece)) return host::fail(dos::Error::critical_write_fault);
        return {};
      });
      if (!read) return fail(read.error());
      return console_interrupted() ? 1 : 0;
    }
    case Device::none: break;
  }
  if (dos::has_wildcards(names[0])) return fail(dos::Error::invalid_name);
  const dos::Result<dos::Path> path = dos::resolve(names[0]);
  if (!path) return fail(path.error());
  dos::Result<dos::File> file = dos::open_file(*path, dos::Access::read);
  if (!file) return fail(file.error());
  // A text file ends at its first Ctrl-Z.
  char buffer[65536];
  for (;;) {
    const dos::Result<std::size_t> got = file->read(buffer, sizeof buffer);
    if (!got) return fail(got.error());
    const std::string_view data{buffer, *got};
    const auto z = data.find('\x1A');
    if (*got == 0 || !host::write_text(kOutput, data.substr(0, z)) || z != std::string_view::npos) return 0;
  }
}

int del_command(const Simple& command) {
  std::vector<std::string> names;
  if (!names_of(command, names, 1, 1)) return 1;
  std::string name = names[0];
  if (const dos::Result<dos::Path> named = dos::resolve(name); named && is_directory(named->host))
    name += "\\*.*";
  std::string folder, last;
  split_last(name, folder, last);
  if (last == "*.*" || last == "*") {
    say(message::kDeleteAll);
    if (!confirmed(message::kAreYouSure)) return 0;
  }
  const dos::Result<std::vector<dos::Found>> matches = find_matches(name, true);
  if (!matches) return fail(matches.error());
  int status = 0;
  for (const dos::Found& m : *matches)
    if (const dos::Result<> deleted = dos::delete_file(m.path); !deleted) status = fail(deleted.error());
  return status;
}

namespace {

// Renames one file to `new_name` in its folder (`folder` as typed). The new name is taken
// exactly as given; a file that already answers to it without regard to case is a
// duplicate, unless it is this file (a change of case). False after a message.
bool rename_one(const dos::Path& from, const std::string& folder, const std::string& new_name) {
  const dos::Result<dos::Path> existing = dos::resolve(folder + new_name);
  if (!existing) {
    fail(existing.error());
    return false;
  }
  dos::Path to = from;
  to.host = from.host.substr(0, from.host.rfind('/') + 1) + dos::name_to_host(new_name);
  to.dos = existing->dos;
  struct stat st;
  if (lstat(from.host.c_str(), &st) != 0 ||
      (lstat(existing->host.c_str(), &st) == 0 && !dos::same_file(from, *existing))) {
    complain(message::kDuplicateOrMissing);
    return false;
  }
  if (to.host == from.host) return true;
  if (const dos::Result<> renamed = dos::rename_file(from, to); !renamed) {
    complain(renamed.error() == dos::Error::file_exists ? message::kDuplicateOrMissing
                                                        : error_message(renamed.error()));
    return false;
  }
  return true;
}

}  // namespace

int ren_command(const Simple& command) {
  std::vector<std::string> names;
  if (!names_of(command, names, 2, 2)) return 1;
  // The new name is a name only: the file stays in its folder.
  if (names[1].find_first_of("\\/:") != std::string::npos) return complain(message::kSyntaxError);
  std::string folder, last;
  split_last(names[0], folder, last);
  // The files to rename and their new names: with wildcards in the old name every normal
  // file that it matches, each new name mapped from its old one by the new name's wildcards.
  std::vector<std::pair<dos::Path, std::string>> renames;
  if (dos::has_wildcards(names[0])) {
    const dos::Result<std::vector<dos::Found>> matches = find_matches(names[0], true);
    if (!matches) return complain(message::kDuplicateOrMissing);
    for (const dos::Found& m : *matches) renames.emplace_back(m.path, dos::map_name(names[1], m.entry.name));
  } else {
    const dos::Result<dos::Path> from = dos::resolve(names[0]);
    if (!from) return fail(from.error());
    renames.emplace_back(*from, dos::map_name(names[1], last));
  }
  // Two files that would get one name are refused before any is renamed.
  for (std::size_t i = 0; i < renames.size(); ++i)
    for (std::size_t k = i + 1; k < renames.size(); ++k)
      if (dos::upper_case(renames[i].second) == dos::upper_case(renames[k].second))
        return complain(message::kDuplicateOrMissing);
  int status = 0;
  for (const auto& [from, new_name] : renames)
    if (!rename_one(from, folder, new_name)) status = 1;
  return status;
}

namespace {

// MD and RD: one directory made or removed, and one message for every failure, as DOS has it.
int on_directory(const Simple& command, dos::Result<> (*operation)(const dos::Path&),
                 std::string_view failure) {
  std::vector<std::string> names;
  if (!names_of(command, names, 1, 1)) return 1;
  const dos::Result<dos::Path> path = dos::resolve(names[0]);
  if (!path || !operation(*path)) return complain(failure);
  return 0;
}

}  // namespace

int md_command(const Simple& command) {
  return on_directory(command, dos::make_directory, message::kCannotMakeDirectory);
}

int rd_command(const Simple& command) {
  return on_directory(command, dos::remove_directory, message::kCannotRemoveDirectory);
}

int cd_command(const Simple& command) {
  std::vector<std::string> names;
  if (!names_of(command, names, 0, 1)) return 1;
  // Without a path, or with a drive alone, CD tells the drive's current directory.
  if (names.empty() || (names[0].size() == 2 && names[0][1] == ':')) {
    const char drive = names.empty() ? dos::current_drive() : dos::upper_case(names[0][0]);
    if (!names.empty() && !dos::resolve(names[0])) return fail(dos::Error::invalid_drive);
    say(dos::current_directory(drive));
    return 0;
  }
  if (const dos::Result<> entered = dos::change_directory(names[0]); !entered)
    return complain(entered.error() == dos::Error::invalid_drive ? message::kInvalidDrive
                                                                 : message::kInvalidDirectory);
  return 0;
}

}  // namespace command
