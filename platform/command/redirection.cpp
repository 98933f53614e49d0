#include "platform/command/redirection.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/command/console_io.h"
#include "platform/command/devices.h"
#include "platform/command/error_message.h"
#include "platform/dos/files.h"
#include "platform/dos/path.h"
#include "platform/dos/result.h"

namespace command {

Redirected::~Redirected() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->copy >= 0) {
      dup2(it->copy, it->handle);
      close(it->copy);
    } else {
      close(it->handle);
    }
  }
}

void Redirected::save(int handle) {
  // Kept above the handles a command may name, and not passed on to children.
  saved_.push_back({handle, fcntl(handle, F_DUPFD_CLOEXEC, 10)});
}

void Redirected::attach(int handle, int fd) {
  save(handle);
  if (fd != handle) dup2(fd, handle);
}

namespace {

// The descriptor of the file that a redirection names, opened for it. A file written is
// only ever a regular file, never one reached through a link in its last name.
dos::Result<int> open_file_target(const Redirection& r) {
  const dos::Result<dos::Path> path = dos::resolve(r.target);
  if (!path) return host::fail(path.error());
  if (dos::has_wildcards(r.target)) return host::fail(dos::Error::invalid_name);
  if (r.kind == Redirection::Kind::read) {
    const int fd = open(path->host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return host::fail(dos::from_errno(errno));
    return fd;
  }
  const dos::Result<dos::File> file = r.kind == Redirection::Kind::append
                                          ? dos::append_file(*path)
                                          : dos::create_file(*path, dos::Takes::regular_only);
  if (!file)
    return host::fail(file.error() == dos::Error::file_not_found ? dos::Error::path_not_found : file.error());
  const int fd = fcntl(file->descriptor(), F_DUPFD_CLOEXEC, 10);
  if (fd < 0) return host::fail(dos::from_errno(errno));
  return fd;
}

// The descriptor that a redirection puts on its handle, opened for it; -1 after a message.
// NUL and CON are the devices a redirection may name.
int open_target(const Redirection& r) {
  const Device device = device_named(r.target);
  if (device == Device::con) {
    const int console = r.kind == Redirection::Kind::read ? console_input() : console_output();
    return fcntl(console, F_DUPFD_CLOEXEC, 10);
  }
  const bool reading = r.kind == Redirection::Kind::read;
  if (device == Device::nul) return open("/dev/null", (reading ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
  const dos::Result<int> fd = open_file_target(r);
  if (!fd) complain(error_message(fd.error()));
  return fd.value_or(-1);
}

}  // namespace

bool Redirected::apply(const std::vector<Redirection>& redirections) {
  for (const Redirection& r : redirections) {
    const int fd = open_target(r);
    if (fd < 0) return false;
    attach(r.handle, fd);
    if (fd != r.handle) close(fd);
  }
  return true;
}

}  // namespace command
