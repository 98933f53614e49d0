#include "platform/command/copy_plan.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/command/error_message.h"
#include "platform/command/is_directory.h"
#include "platform/command/messages.h"
#include "platform/command/names.h"
#include "platform/dos/path.h"
#include "platform/dos/wildcard.h"

namespace command {

namespace {

// A refusal once the names have been looked up: "0 Datei(en) kopiert" follows it.
host::Failure<CopyRefusal> counted(std::string_view message) {
  return host::fail(CopyRefusal{std::string{message}, true});
}

host::Failure<CopyRefusal> uncounted(std::string_view message) {
  return host::fail(CopyRefusal{std::string{message}, false});
}

bool is_file(const CopySource& s) {
  return s.device == Device::none;
}

}  // namespace

CopyResult<CopyRequest> read_copy_request(const Simple& command) {
  struct Element {
    bool plus;
    CopyRequest::Operand operand;
  };
  std::vector<Element> elements;
  std::optional<CopyMode> mode;
  for (std::size_t i = 1; i < command.words.size(); ++i) {
    const Word& word = command.words[i];
    if (word.is_switch()) {
      const std::string letter =
          word.text.size() == 2 ? std::string{dos::upper_case(word.text[1])} : word.text;
      if (letter == "A" || letter == "B") {
        // /A and /B apply to the name before them and to those after.
        mode = letter == "A" ? CopyMode::ascii : CopyMode::binary;
        for (auto it = elements.rbegin(); it != elements.rend(); ++it)
          if (!it->plus) {
            it->operand.mode = mode;
            break;
          }
      } else if (letter != "V" && letter != "Y") {
        return uncounted(std::string{message::kInvalidSwitch} + " - " + word.text.substr(1));
      }
      continue;
    }
    // "+" may stand alone or touch a name; a quoted "+" is part of the name.
    std::string piece;
    const auto flush = [&] {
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
  if (elements.empty()) return uncounted(message::kParameterMissing);
  if (elements[0].plus) return uncounted(message::kSyntaxError);
  CopyRequest out;
  std::size_t i = 0;
  out.sources.push_back(elements[i++].operand);
  while (i < elements.size() && elements[i].plus) {
    ++i;
    if (i == elements.size() || elements[i].plus) return uncounted(message::kSyntaxError);
    out.sources.push_back(elements[i++].operand);
  }
  if (i < elements.size()) out.destination = elements[i++].operand;
  if (i < elements.size())
    return uncounted(elements[i].plus
                         ? std::string{message::kSyntaxError}
                         : std::string{message::kTooManyParameters} + " - " + elements[i].operand.name);
  return out;
}

CopyResult<CopySources> gather_sources(const CopyRequest& request) {
  CopySources out;
  for (const CopyRequest::Operand& operand : request.sources) {
    if (const Device device = device_named(operand.name); device != Device::none) {
      out.list.push_back({device, {}, operand.mode, dos::upper_case(operand.name)});
      continue;
    }
    // A directory stands for the files in it.
    std::string name = operand.name;
    if (const dos::Result<dos::Path> named = dos::resolve(name); named && is_directory(named->host))
      name += "\\*";
    out.by_wildcards = out.by_wildcards || dos::has_wildcards(name);
    dos::Result<std::vector<dos::Found>> matches = find_matches(name, true);
    if (!matches) return counted(std::string{error_message(matches.error())} + " - " + operand.name);
    std::string folder, last;
    split_last(name, folder, last);
    for (dos::Found& m : *matches) {
      std::string shown = folder + m.entry.name;
      out.list.push_back({Device::none, std::move(m), operand.mode, std::move(shown)});
    }
  }
  return out;
}

CopyResult<CopyDestination> resolve_destination(const CopyRequest& request, const CopySources& sources) {
  // Without a destination a join goes into its first source, and a copy into the current
  // directory.
  CopyDestination out;
  std::string name;
  if (request.destination) {
    name = request.destination->name;
    out.mode = request.destination->mode;
  } else if (request.sources.size() > 1) {
    if (!is_file(sources.list.front())) return counted(message::kParameterMissing);
    name = sources.list.front().found.path.dos;
    out.mode = request.sources.back().mode;  // the switch in force at the end
  }
  out.target.device = device_named(name);
  if (out.target.device != Device::none) return out;
  split_last(name, out.folder, out.pattern);
  if (!dos::has_wildcards(out.pattern)) out.pattern.clear();
  const std::string resolved_name = out.pattern.empty() ? name : out.folder;
  dos::Result<dos::Path> named = dos::resolve(name);
  if (!named) return counted(error_message(named.error()));
  if (dos::has_wildcards(resolved_name)) return counted(error_message(dos::Error::invalid_name));
  if (dos::Result<dos::Path> folder_path = dos::resolve(resolved_name)) named = std::move(folder_path);
  out.target.path = std::move(*named);
  out.into_directory = out.pattern.empty() && is_directory(out.target.path.host);
  if (!out.pattern.empty() && !is_directory(out.target.path.host)) return counted(message::kPathNotFound);
  return out;
}

CopyResult<CopyPlan> assign_jobs(const CopyRequest& request, CopySources sources,
                                 const CopyDestination& destination) {
  CopyPlan plan;
  const bool join_by_plus = request.sources.size() > 1;
  // Names taken by wildcards join into one file, unless a directory or a pattern takes
  // each of them.
  plan.join =
      join_by_plus || (sources.by_wildcards && !destination.into_directory && destination.pattern.empty());
  plan.list_names = join_by_plus || sources.by_wildcards;
  plan.target_mode = destination.mode;
  plan.sources = std::move(sources.list);
  for (std::size_t i = 0; i < plan.sources.size(); ++i) {
    if (plan.join && !plan.jobs.empty()) {
      plan.jobs.back().sources.push_back(i);
      continue;
    }
    const CopySource& s = plan.sources[i];
    CopyJob job{{i}, destination.target, false};
    if (destination.target.device == Device::none && is_file(s)) {
      if (destination.into_directory) {
        job.target.path = inside(destination.target.path, s.found.entry);
      } else if (!destination.pattern.empty()) {
        dos::Result<dos::Path> mapped =
            dos::resolve(destination.folder + dos::map_name(destination.pattern, s.found.entry.name));
        if (!mapped) return counted(error_message(mapped.error()));
        job.target.path = std::move(*mapped);
      }
    }
    plan.jobs.push_back(std::move(job));
  }
  return plan;
}

CopyResult<> check_conflicts(CopyPlan& plan) {
  // A destination may be its job's first source only in a join (which appends to it); it
  // may not be any other source, and no two sources may be mapped onto one name.
  for (CopyJob& job : plan.jobs) {
    if (job.target.device != Device::none) continue;
    for (std::size_t i = 0; i < plan.sources.size(); ++i) {
      const CopySource& s = plan.sources[i];
      if (!is_file(s) || !dos::same_file(s.found.path, job.target.path)) continue;
      if (plan.join && i == job.sources.front()) {
        job.append = true;
        continue;
      }
      const bool its_own = std::find(job.sources.begin(), job.sources.end(), i) != job.sources.end();
      return counted(its_own && !plan.join ? message::kCopyOntoItself : message::kDestinationIsSource);
    }
    for (const CopyJob& other : plan.jobs)
      if (&other != &job && other.target.device == Device::none &&
          (dos::same_file(other.target.path, job.target.path) ||
           other.target.path.dos == job.target.path.dos))
        return counted(message::kDuplicateOrMissing);
  }
  return {};
}

CopyResult<CopyPlan> plan_copy(const Simple& command) {
  CopyResult<CopyRequest> request = read_copy_request(command);
  if (!request) return host::fail(request.error());
  CopyResult<CopySources> sources = gather_sources(*request);
  if (!sources) return host::fail(sources.error());
  const CopyResult<CopyDestination> destination = resolve_destination(*request, *sources);
  if (!destination) return host::fail(destination.error());
  CopyResult<CopyPlan> plan = assign_jobs(*request, std::move(*sources), *destination);
  if (!plan) return plan;
  if (const CopyResult<> checked = check_conflicts(*plan); !checked) return host::fail(checked.error());
  return plan;
}

}  // namespace command
