// What a COPY command line will do, worked out before anything is written: the sources
// gathered (a directory stands for the files in it, wildcards for what they match), the
// destination resolved (a device, a directory, names that a pattern maps, or one file), a
// destination assigned to each source (a join goes into one), and the conflicts checked (a
// destination that is a later source, two sources mapped onto one name). A command that
// cannot be carried out is refused here, with the message that says why; copy_command.cpp
// then carries out the plan.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/command/devices.h"
#include "platform/command/parser.h"
#include "platform/dos/files.h"
#include "platform/host/result.h"

namespace command {

enum class CopyMode { ascii, binary };

struct CopySource {
  Device device = Device::none;
  dos::Found found;  // the file, unless a device
  std::optional<CopyMode> mode;
  std::string shown;  // the name as COPY lists it: the folder as typed, the file's own name
};

struct CopyTarget {
  Device device = Device::none;
  dos::Path path;  // the file, unless a device
};

// One destination and what goes into it.
struct CopyJob {
  std::vector<std::size_t> sources;  // indices into CopyPlan::sources
  CopyTarget target;
  bool append = false;  // the target is the first source, and the others are added to it
};

struct CopyPlan {
  std::vector<CopySource> sources;
  std::vector<CopyJob> jobs;
  std::optional<CopyMode> target_mode;  // the switch that the destination has
  bool join = false;                    // joining: ASCII by default and one destination, else binary
  bool list_names = false;              // COPY names what it copies when it joins or takes names by wildcards

  // The mode of a source or of the target where no switch gives one.
  CopyMode mode_of(const std::optional<CopyMode>& given) const {
    return given.value_or(join ? CopyMode::ascii : CopyMode::binary);
  }
};

// Why a command line is refused: the message (CP437), and whether "0 Datei(en) kopiert"
// follows it, as it does once the names have been looked up.
struct CopyRefusal {
  std::string message;
  bool counted = false;
  friend bool operator==(const CopyRefusal&, const CopyRefusal&) = default;
};

template <class T = void>
using CopyResult = host::Result<T, CopyRefusal>;

// The words after COPY as sources joined by "+", a destination, and the modes of /A and /B.
struct CopyRequest {
  struct Operand {
    std::string name;
    std::optional<CopyMode> mode;  // none: the default of what is done with it
  };
  std::vector<Operand> sources;  // joined by "+"
  std::optional<Operand> destination;
};

// The sources found, and whether wildcards took any of them.
struct CopySources {
  std::vector<CopySource> list;
  bool by_wildcards = false;
};

// Where the files go: a device, a directory, a folder and a pattern that maps each name,
// or one file.
struct CopyDestination {
  CopyTarget target;
  std::optional<CopyMode> mode;  // the switch that the destination has
  bool into_directory = false;
  std::string folder;   // with a pattern: the folder as typed
  std::string pattern;  // the last name, when it has wildcards
};

// The phases of the plan, each on what the ones before gave.
CopyResult<CopyRequest> read_copy_request(const Simple& command);
CopyResult<CopySources> gather_sources(const CopyRequest& request);
CopyResult<CopyDestination> resolve_destination(const CopyRequest& request, const CopySources& sources);
CopyResult<CopyPlan> assign_jobs(const CopyRequest& request, CopySources sources,
                                 const CopyDestination& destination);
// Refuses a plan whose destination is a later source or whose sources map onto one name;
// marks the job that joins into its own first source as an append.
CopyResult<> check_conflicts(CopyPlan& plan);

// All of them: the plan of the command line (its switches apart), or why it is refused.
CopyResult<CopyPlan> plan_copy(const Simple& command);

}  // namespace command
