// COPY: one file to another or into a directory (binary), and the joining of files with
// "+" (ASCII by default: each source up to its first Ctrl-Z, one Ctrl-Z at the end). /A
// and /B apply to the name before them and to those after.
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/command/commands.h"
#include "platform/command/console_io.h"
#include "platform/command/messages.h"
#include "platform/command/names.h"
#include "platform/dos/files.h"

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
  dos::Found found;
  std::optional<Mode> mode;
};

// Appends one source: all of it in binary mode, up to its first Ctrl-Z in ASCII mode.
dos::Error append(const Source& source, Mode mode, dos::File& destination) {
  dos::File file;
  if (const dos::Error e = dos::open_file(source.found.path, dos::Access::read, file); e != dos::Error::none)
    return e;
  char buffer[65536];
  for (;;) {
    std::size_t got = 0;
    if (const dos::Error e = file.read(buffer, sizeof buffer, got); e != dos::Error::none) return e;
    if (got == 0) return dos::Error::none;
    std::string_view data{buffer, got};
    const auto z = mode == Mode::ascii ? data.find(kCtrlZ) : std::string_view::npos;
    if (const dos::Error e = destination.write(data.substr(0, z)); e != dos::Error::none) return e;
    if (z != std::string_view::npos) return dos::Error::none;
  }
}

// Keeps the time of the one file copied, as a copy does.
void keep_time_of(const dos::Entry& source, const dos::File& destination) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, {source.modified, source.modified_ns}};
  futimens(destination.descriptor(), times);
}

// Writes `sources` into one destination file. `join` chooses the defaults of joining
// (ASCII) over those of a plain copy (binary). Every refusal comes before the destination
// is touched; a failure while writing deletes the partial destination.
int write_one(const std::vector<Source>& sources, const dos::Path& target, std::optional<Mode> target_mode,
              bool join) {
  for (const Source& s : sources)
    if (dos::same_file(s.found.path, target)) {
      complain(join ? message::kDestinationIsSource : message::kCopyOntoItself);
      return 1;
    }
  dos::File destination;
  if (const dos::Error e = dos::create_file(target, destination); e != dos::Error::none) {
    complain(error_message(e));
    return 1;
  }
  dos::Error error = dos::Error::none;
  for (std::size_t i = 0; error == dos::Error::none && i < sources.size(); ++i)
    error = append(sources[i], sources[i].mode.value_or(join ? Mode::ascii : Mode::binary), destination);
  if (error == dos::Error::none && target_mode.value_or(join ? Mode::ascii : Mode::binary) == Mode::ascii) {
    error = destination.write({&kCtrlZ, 1});
  }
  if (error == dos::Error::none && !join) keep_time_of(sources.front().found.entry, destination);
  if (error == dos::Error::none) error = destination.close();
  if (error != dos::Error::none) {
    destination.close();
    if (!dos::is_device(target)) dos::delete_file(target);
    complain(error_message(error));
    return 1;
  }
  return 0;
}

}  // namespace

int copy_command(const Simple& command) {
  Request request;
  if (!read_request(command, request)) return 1;

  // The files behind each source name; a directory stands for the files in it.
  const bool join_by_plus = request.sources.size() > 1;
  bool wildcards = false;
  std::vector<Source> sources;
  for (const Operand& operand : request.sources) {
    std::string name = operand.name;
    dos::Path named;
    if (dos::resolve(name, named) == dos::Error::none && is_directory(named.host)) name += "\\*";
    wildcards = wildcards || dos::has_wildcards(name);
    std::vector<dos::Found> matches;
    if (const dos::Error e = find_matches(name, true, matches); e != dos::Error::none) {
      complain(std::string{error_message(e)} + " - " + operand.name);
      report_copied(0);
      return 1;
    }
    for (dos::Found& m : matches) sources.push_back({std::move(m), operand.mode});
  }

  // Into a directory (named, or the current one when none is named), or into one file.
  std::string target_name;
  std::optional<Mode> target_mode;
  if (request.destination) target_name = request.destination->name, target_mode = request.destination->mode;
  // A destination with wildcards would rename as it copies; this COPY does not, and says so
  // rather than making a file named "*.BAK".
  dos::Path target;
  dos::Error target_error = dos::resolve(target_name, target);
  if (target_error == dos::Error::none && dos::has_wildcards(target_name))
    target_error = dos::Error::invalid_name;
  if (target_error != dos::Error::none) {
    complain(error_message(target_error));
    report_copied(0);
    return 1;
  }
  const bool into_directory = is_directory(target.host);
  const bool join = join_by_plus || (wildcards && !into_directory);

  int copied = 0;
  int status = 0;
  if (join) {
    dos::Path file = into_directory ? inside(target, sources.front().found.entry) : target;
    status = write_one(sources, file, target_mode, true);
    if (status == 0) copied = 1;
  } else {
    for (const Source& source : sources) {
      const dos::Path file = into_directory ? inside(target, source.found.entry) : target;
      status = write_one({source}, file, target_mode, false);
      if (status != 0) break;
      ++copied;
    }
  }
  report_copied(copied);
  return status;
}

}  // namespace command
