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

#include <optional>
#include <string>

#include "platform/command/console_io.h"
#include "platform/command/copy_plan.h"
#include "platform/command/devices.h"
#include "platform/command/error_message.h"
#include "platform/command/messages.h"
#include "platform/dos/files.h"
#include "platform/host/cp437_handle.h"

namespace command {

namespace {

constexpr char kCtrlZ = 0x1A;

void report_copied(int count) {
  std::string number = std::to_string(count);
  number.insert(0, number.size() < 9 ? 9 - number.size() : 0, ' ');
  say(number + std::string{message::kFilesCopied});
}

// Where the bytes of one job go: a file, the console or nothing.
class Output {
 public:
  explicit Output(Device device) : device_(device) {}
  dos::File& file() { return file_; }
  dos::Result<> write(std::string_view bytes) {
    switch (device_) {
      case Device::nul: return {};
      case Device::con:
        if (!host::write_text(console_output(), bytes)) return host::fail(dos::Error::critical_write_fault);
        return {};
      case Device::none: return file_.write(bytes);
    }
    return {};
  }

 private:
  Device device_;
  dos::File file_;
};

// Adds one source: all of a file in binary mode, up to its first Ctrl-Z in ASCII mode; the
// console always up to its Ctrl-Z.
dos::Result<> append(const CopySource& source, CopyMode mode, Output& out) {
  if (source.device == Device::nul) return {};
  if (source.device == Device::con)
    return read_console([&](std::string_view piece) { return out.write(piece); });
  dos::Result<dos::File> file = dos::open_file(source.found.path, dos::Access::read);
  if (!file) return host::fail(file.error());
  char buffer[65536];
  for (;;) {
    const dos::Result<std::size_t> got = file->read(buffer, sizeof buffer);
    if (!got) return host::fail(got.error());
    if (*got == 0) return {};
    std::string_view data{buffer, *got};
    const auto z = mode == CopyMode::ascii ? data.find(kCtrlZ) : std::string_view::npos;
    if (const dos::Result<> written = out.write(data.substr(0, z)); !written) return written;
    if (z != std::string_view::npos) return {};
  }
}

// Keeps the time of the one file copied, as a copy does.
void keep_time_of(const dos::Entry& source, const dos::File& destination) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, {source.modified, source.modified_ns}};
  futimens(destination.descriptor(), times);
}

// Writes one job of the plan. A file is written in place, or, for an append, beside the
// target until it is complete; a failure deletes what was written and leaves the target as
// it was before.
int write_job(const CopyPlan& plan, const CopyJob& job) {
  Output out{job.target.device};
  const bool to_file = job.target.device == Device::none;
  std::optional<dos::Temporary> temporary;  // for an append: the new file, until it is complete
  if (to_file && job.append) {
    // The target must take writing as it stands: a read-only file, a link or a device is
    // refused before anything is made.
    if (const dos::Result<dos::File> target = dos::append_file(job.target.path); !target)
      return complain(error_message(target.error()));
    dos::Result<dos::Temporary> made = dos::create_temporary(job.target.path);
    if (!made) return complain(error_message(made.error()));
    temporary.emplace(std::move(*made));
    out.file() = std::move(temporary->file);
    struct stat st;
    if (stat(job.target.path.host.c_str(), &st) == 0) fchmod(out.file().descriptor(), st.st_mode & 07777);
  } else if (to_file) {
    dos::Result<dos::File> file = dos::create_file(job.target.path, dos::Takes::regular_only);
    if (!file) return complain(error_message(file.error()));
    out.file() = std::move(*file);
  }
  // Ctrl+C while the console is read breaks the copy off: nothing of it stays.
  bool broken_off = false;
  dos::Result<> done;
  for (std::size_t i = 0; done && !broken_off && i < job.sources.size(); ++i) {
    const CopySource& source = plan.sources[job.sources[i]];
    done = append(source, plan.mode_of(source.mode), out);
    broken_off = source.device == Device::con && console_interrupted();
  }
  if (broken_off) done = {};
  // A file ends in Ctrl-Z in ASCII mode; a device is no file and gets none.
  const bool going_on = done && !broken_off;
  if (going_on && to_file && plan.mode_of(plan.target_mode) == CopyMode::ascii)
    done = out.write({&kCtrlZ, 1});
  const CopySource& first = plan.sources[job.sources.front()];
  if (going_on && done && to_file && !plan.join && first.device == Device::none)
    keep_time_of(first.found.entry, out.file());
  if (going_on && done && to_file) done = out.file().close();
  if (going_on && done && job.append) done = dos::replace_file(*temporary, job.target.path);
  if (!done || broken_off) {
    // A temporary file goes by itself; a file written in place is deleted. What they say
    // adds nothing to the failure already told.
    if (to_file) static_cast<void>(out.file().close());
    if (to_file && !job.append) static_cast<void>(dos::delete_file(job.target.path));
    if (!done) complain(error_message(done.error()));
    return 1;
  }
  return 0;
}

}  // namespace

int copy_command(const Simple& command) {
  const CopyResult<CopyPlan> plan = plan_copy(command);
  if (!plan) {
    complain(plan.error().message);
    if (plan.error().counted) report_copied(0);
    return 1;
  }
  int copied = 0;
  int status = 0;
  for (const CopyJob& job : plan->jobs) {
    if (plan->list_names)
      for (const std::size_t i : job.sources) say(plan->sources[i].shown);
    status = write_job(*plan, job);
    if (status != 0) break;
    ++copied;
  }
  report_copied(copied);
  return status;
}

}  // namespace command
