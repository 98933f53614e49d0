// COPY: one file to another or into a directory (binary), the joining of files with "+"
// (ASCII by default: each source up to its first Ctrl-Z, one Ctrl-Z at the end), names
// mapped by a destination with wildcards, and the devices CON and NUL on either side. /A
// and /B apply to the name before them and to those after.
//
// A join into its own first source ("copy a + b", "copy a + b a") appends: the result is
// written to a new file beside a and takes its place only when it is complete, so a
// failure leaves a as it was. A destination that is a later source would be read after it
// was cut, and is refused.
#include "platform/command/copy_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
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

constexpr char kCtrlZ = 0x1A;

enum class Mode { ascii, binary };

struct Operand {
  std::string name;
  std::optional<Mode> mode;  // none: the default of what is done with it
};

struct Request {
  std::vector<Operand> sources;  // joined by "+"
  std::optional<Operand> destination;
};

// The words after COPY as names, "+" and switches. False after a message.
bool read_request(const Simple& command, Request& out) {
  struct Element {
    bool plus;
    Operand operand;
  };
  std::vector<Element> elements;
  std::optional<Mode> mode;
  for (std::size_t i = 1; i < command.words.size(); ++i) {
    const Word& word = command.words[i];
    if (word.is_switch()) {
      const std::string letter =
          word.text.size() == 2 ? std::string{dos::upper_case(word.text[1])} : word.text;
      if (letter == "A" || letter == "B") {
        mode = letter == "A" ? Mode::ascii : Mode::binary;
        for (auto it = elements.rbegin(); it != elements.rend(); ++it)
          if (!it->plus) {
            it->operand.mode = mode;
            break;
          }
      } else if (letter != "V" && letter != "Y") {
        complain(std::string{message::kInvalidSwitch} + " - " + word.text.substr(1));
        return false;
      }
      continue;
    }
    // "+" may stand alone or touch a name; a quoted "+" is part of the name.
    std::string piece;
    auto flush = [&] {
      if (!piece.empty()) elements.push_back({false, {piece, mode}});
      piece.clear();
    };
    for (std::size_t k = 0; k < word.text.size(); ++k) {
      if (word.text[k] == '+' && word.plain_at(k)) {
        flush();
        elements.push_back({true, {}});
      } else {
        piece += word.text[k];
      }
    }
    flush();
  }
  if (elements.empty()) {
    complain(message::kParameterMissing);
    return false;
  }
  std::size_t i = 0;
  if (elements[0].plus) {
    complain(message::kSyntaxError);
    return false;
  }
  out.sources.push_back(elements[i++].operand);
  while (i < elements.size() && elements[i].plus) {
    ++i;
    if (i == elements.size() || elements[i].plus) {
      complain(message::kSyntaxError);
      return false;
    }
    out.sources.push_back(elements[i++].operand);
  }
  if (i < elements.size()) out.destination = elements[i++].operand;
  if (i < elements.size()) {
    complain(elements[i].plus ? std::string{message::kSyntaxError}
                              : std::string{message::kTooManyParameters} + " - " + elements[i].operand.name);
    return false;
  }
  return true;
}

void report_copied(int count) {
  std::string number = std::to_string(count);
  number.insert(0, number.size() < 9 ? 9 - number.size() : 0, ' ');
  say(number + std::string{message::kFilesCopied});
}

struct Source {
  Device device = Device::none;
  dos::Found found;  // the file, unless a device
  std::optional<Mode> mode;
  std::string shown;  // the name as COPY lists it: the folder as typed, the file's own name
};

struct Target {
  Device device = Device::none;
  dos::Path path;  // the file, unless a device
};

// One destination and what goes into it.
struct Job {
  std::vector<const Source*> sources;
  Target target;
  bool append = false;  // the target is the first source, and the others are added to it
};

// Where the bytes of one job go: a file, the console or nothing.
class Output {
 public:
  explicit Output(Device device) : device_(device) {}
  dos::File& file() { return file_; }
  dos::Error write(std::string_view bytes) {
    switch (device_) {
      case Device::nul: return dos::Error::none;
      case Device::con:
        return host::write_text(console_output(), bytes) ? dos::Error::none
                                                         : dos::Error::critical_write_fault;
      case Device::none: return file_.write(bytes);
    }
    return dos::Error::none;
  }

 private:
  Device device_;
  dos::File file_;
};

// Adds one source: all of a file in binary mode, up to its first Ctrl-Z in ASCII mode; the
// console always up to its Ctrl-Z.
dos::Error append(const Source& source, Mode mode, Output& out) {
  if (source.device == Device::nul) return dos::Error::none;
  if (source.device == Device::con)
    return read_console([&](std::string_view piece) { return out.write(piece); });
  dos::Result<dos::File> file = dos::open_file(source.found.path, dos::Access::read);
  if (!file) return file.error();
  char buffer[65536];
  for (;;) {
    const dos::Result<std::size_t> got = file->read(buffer, sizeof buffer);
    if (!got) return got.error();
    if (*got == 0) return dos::Error::none;
    std::string_view data{buffer, *got};
    const auto z = mode == Mode::ascii ? data.find(kCtrlZ) : std::string_view::npos;
    if (const dos::Error e = out.write(data.substr(0, z)); e != dos::Error::none) return e;
    if (z != std::string_view::npos) return dos::Error::none;
  }
}

// Keeps the time of the one file copied, as a copy does.
void keep_time_of(const dos::Entry& source, const dos::File& destination) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, {source.modified, source.modified_ns}};
  futimens(destination.descriptor(), times);
}

// Writes one job. `join` chooses the defaults of joining (ASCII) over those of a plain copy
// (binary). A file is written in place, or, for an append, beside the target until it is
// complete; a failure deletes what was written and leaves the target as it was before.
int write_job(const Job& job, std::optional<Mode> target_mode, bool join) {
  Output out{job.target.device};
  const bool to_file = job.target.device == Device::none;
  std::optional<dos::Temporary> temporary;  // for an append: the new file, until it is complete
  dos::Error error = dos::Error::none;
  if (to_file && job.append) {
    // The target must take writing as it stands: a read-only file, a link or a device is
    // refused before anything is made.
    error = dos::append_file(job.target.path).error();
    if (error == dos::Error::none) {
      dos::Result<dos::Temporary> made = dos::create_temporary(job.target.path);
      error = made.error();
      if (made) {
        temporary.emplace(std::move(*made));
        out.file() = std::move(temporary->file);
      }
    }
    struct stat st;
    if (error == dos::Error::none && stat(job.target.path.host.c_str(), &st) == 0)
      fchmod(out.file().descriptor(), st.st_mode & 07777);
  } else if (to_file) {
    dos::Result<dos::File> file = dos::create_file(job.target.path, dos::Takes::regular_only);
    error = file.error();
    if (file) out.file() = std::move(*file);
  }
  if (error != dos::Error::none) return complain(error_message(error));
  // Ctrl+C while the console is read breaks the copy off: nothing of it stays.
  bool broken_off = false;
  for (std::size_t i = 0; error == dos::Error::none && !broken_off && i < job.sources.size(); ++i) {
    error = append(*job.sources[i], job.sources[i]->mode.value_or(join ? Mode::ascii : Mode::binary), out);
    broken_off = job.sources[i]->device == Device::con && console_interrupted();
  }
  if (broken_off) error = dos::Error::none;
  // A file ends in Ctrl-Z in ASCII mode; a device is no file and gets none.
  const bool going_on = error == dos::Error::none && !broken_off;
  if (going_on && to_file && target_mode.value_or(join ? Mode::ascii : Mode::binary) == Mode::ascii)
    error = out.write({&kCtrlZ, 1});
  if (going_on && error == dos::Error::none && to_file && !join &&
      job.sources.front()->device == Device::none)
    keep_time_of(job.sources.front()->found.entry, out.file());
  if (going_on && error == dos::Error::none && to_file) error = out.file().close();
  if (going_on && error == dos::Error::none && job.append)
    error = dos::replace_file(*temporary, job.target.path);
  if (error != dos::Error::none || broken_off) {
    // A temporary file goes by itself; a file written in place is deleted.
    if (to_file) out.file().close();
    if (to_file && !job.append) dos::delete_file(job.target.path);
    if (error != dos::Error::none) complain(error_message(error));
    return 1;
  }
  return 0;
}

bool is_file(const Source& s) {
  return s.device == Device::none;
}

}  // namespace

int copy_command(const Simple& command) {
  Request request;
  if (!read_request(command, request)) return 1;
  auto refuse = [](std::string_view message) {
    complain(message);
    report_copied(0);
    return 1;
  };

  // The files behind each source name; a directory stands for the files in it.
  const bool join_by_plus = request.sources.size() > 1;
  bool wildcards = false;
  std::vector<Source> sources;
  for (const Operand& operand : request.sources) {
    if (const Device device = device_named(operand.name); device != Device::none) {
      sources.push_back({device, {}, operand.mode, dos::upper_case(operand.name)});
      continue;
    }
    std::string name = operand.name;
    if (const dos::Result<dos::Path> named = dos::resolve(name); named && is_directory(named->host))
      name += "\\*";
    wildcards = wildcards || dos::has_wildcards(name);
    dos::Result<std::vector<dos::Found>> matches = find_matches(name, true);
    if (!matches) return refuse(std::string{error_message(matches.error())} + " - " + operand.name);
    std::string folder, last;
    split_last(name, folder, last);
    for (dos::Found& m : *matches) {
      std::string shown = folder + m.entry.name;
      sources.push_back({Device::none, std::move(m), operand.mode, std::move(shown)});
    }
  }

  // Into a device, a directory (named, or the current one when none is named and nothing
  // is joined), files whose names a pattern maps, or one file. A join without a destination
  // goes into its first source.
  std::optional<Mode> target_mode;
  std::string target_name;
  if (request.destination) {
    target_name = request.destination->name;
    target_mode = request.destination->mode;
  } else if (join_by_plus) {
    if (!is_file(sources.front())) return refuse(message::kParameterMissing);
    target_name = sources.front().found.path.dos;
    target_mode = request.sources.back().mode;  // the switch in force at the end
  }
  Target target{device_named(target_name), {}};
  std::string folder, pattern;  // a destination with wildcards: its folder as typed, its last name
  bool into_directory = false;
  if (target.device == Device::none) {
    split_last(target_name, folder, pattern);
    if (!dos::has_wildcards(pattern)) pattern.clear();
    const std::string resolved_name = pattern.empty() ? target_name : folder;
    dos::Result<dos::Path> named = dos::resolve(target_name);
    if (!named) return refuse(error_message(named.error()));
    if (dos::has_wildcards(resolved_name)) return refuse(error_message(dos::Error::invalid_name));
    if (dos::Result<dos::Path> folder_path = dos::resolve(resolved_name)) named = std::move(folder_path);
    target.path = std::move(*named);
    into_directory = pattern.empty() && is_directory(target.path.host);
    if (!pattern.empty() && !is_directory(target.path.host)) return refuse(message::kPathNotFound);
  }
  const bool join = join_by_plus || (wildcards && !into_directory && pattern.empty());

  // The destination of each source.
  auto destination_of = [&](const Source& s, Target& out) {
    out = target;
    if (target.device != Device::none || !is_file(s)) return dos::Error::none;
    if (into_directory) {
      out.path = inside(target.path, s.found.entry);
      return dos::Error::none;
    }
    if (pattern.empty()) return dos::Error::none;
    dos::Result<dos::Path> mapped = dos::resolve(folder + dos::map_name(pattern, s.found.entry.name));
    if (mapped) out.path = std::move(*mapped);
    return mapped.error();
  };
  std::vector<Job> jobs;
  for (const Source& s : sources) {
    if (join && !jobs.empty()) {
      jobs.back().sources.push_back(&s);
      continue;
    }
    Job job;
    job.sources.push_back(&s);
    if (const dos::Error e = destination_of(s, job.target); e != dos::Error::none)
      return refuse(error_message(e));
    jobs.push_back(std::move(job));
  }

  // Every refusal comes before anything is written. A destination may be its job's first
  // source only in a join (which appends to it); it may not be any other source, and no
  // two sources may be mapped onto one name.
  for (Job& job : jobs) {
    if (job.target.device != Device::none) continue;
    for (const Source& s : sources) {
      if (!is_file(s) || !dos::same_file(s.found.path, job.target.path)) continue;
      if (join && &s == job.sources.front()) {
        job.append = true;
        continue;
      }
      const bool its_own = std::find(job.sources.begin(), job.sources.end(), &s) != job.sources.end();
      return refuse(its_own && !join ? message::kCopyOntoItself : message::kDestinationIsSource);
    }
    for (const Job& other : jobs)
      if (&other != &job && other.target.device == Device::none &&
          (dos::same_file(other.target.path, job.target.path) ||
           other.target.path.dos == job.target.path.dos))
        return refuse(message::kDuplicateOrMissing);
  }

  // COPY names what it copies when it joins or takes the files by wildcards.
  const bool list_names = join_by_plus || wildcards;
  int copied = 0;
  int status = 0;
  for (const Job& job : jobs) {
    if (list_names)
      for (const Source* s : job.sources) say(s->shown);
    status = write_job(job, target_mode, join);
    if (status != 0) break;
    ++copied;
  }
  report_copied(copied);
  return status;
}

}  // namespace command
