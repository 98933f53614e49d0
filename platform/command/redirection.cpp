#include "platform/command/redirection.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/command/console_io.h"
#include "platform/command/names.h"

namespace command {

namespace {

bool is_null_device(const std::string& name) {
  const std::string upper = dos::upper_case(name);
  return upper == "NUL" || upper == "NUL:";
}

}  // namespace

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

bool Redirected::apply(const std::vector<Redirection>& redirections) {
  for (const Redirection& r : redirections) {
    int flags = O_CLOEXEC;
    switch (r.kind) {
      case Redirection::Kind::read: flags |= O_RDONLY; break;
      case Redirection::Kind::write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
      case Redirection::Kind::append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    }
    std::string host = "/dev/null";
    if (!is_null_device(r.target)) {
      dos::Path path;
      if (const dos::Error e = dos::resolve(r.target, path);
          e != dos::Error::none || dos::has_wildcards(r.target)) {
        complain(error_message(e == dos::Error::none ? dos::Error::invalid_name : e));
        return false;
      }
      host = path.host;
    }
    const int fd = open(host.c_str(), flags, 0666);
    if (fd < 0) {
      dos::Error e = dos::from_errno(errno);
      if (e == dos::Error::file_not_found && r.kind != Redirection::Kind::read)
        e = dos::Error::path_not_found;
      complain(error_message(e));
      return false;
    }
    attach(r.handle, fd);
    if (fd != r.handle) close(fd);
  }
  return true;
}

}  // namespace command
