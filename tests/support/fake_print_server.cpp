#include "tests/support/fake_print_server.h"

#include <cups/cups.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace test_support {
namespace {

void send_text(int fd, std::string_view text) {
  (void)!::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

// Reads what the client sends until it pauses for a moment: the request's headers and as much
// of its body as it sends at once.
void read_request(int fd) {
  char buffer[4096];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 50) > 0 && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
  }
}

// The connection's bytes as they come, for reading one HTTP request after another.
class Incoming {
 public:
  explicit Incoming(int fd) : fd_(fd) {}

  // The bytes up to and including `end`; none when the connection ends first.
  std::optional<std::string> until(std::string_view end) {
    std::size_t found;
    while ((found = pending_.find(end)) == std::string::npos)
      if (!more()) return std::nullopt;
    return take(found + end.size());
  }
  std::optional<std::string> exactly(std::size_t count) {
    while (pending_.size() < count)
      if (!more()) return std::nullopt;
    return take(count);
  }

 private:
  bool more() {
    char buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  std::string take(std::size_t count) {
    std::string taken = pending_.substr(0, count);
    pending_.erase(0, count);
    return taken;
  }

  int fd_;
  std::string pending_;
};

// The value of an HTTP header, without regard to the name's case; empty when it is absent.
std::string header(const std::string& headers, const char* name) {
  for (std::size_t at = 0; at < headers.size();) {
    const std::size_t end = std::min(headers.find("\r\n", at), headers.size());
    const std::string line = headers.substr(at, end - at);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && strncasecmp(line.c_str(), name, colon) == 0 && name[colon] == '\0')
      return line.substr(std::min(line.find_first_not_of(' ', colon + 1), line.size()));
    at = end + 2;
  }
  return "";
}

// The body of a request: Content-Length bytes, or chunks.
std::optional<std::string> body(Incoming& in, const std::string& headers) {
  if (strcasecmp(header(headers, "Transfer-Encoding").c_str(), "chunked") != 0)
    return in.exactly(std::strtoul(header(headers, "Content-Length").c_str(), nullptr, 10));
  std::string whole;
  for (;;) {
    const std::optional<std::string> size = in.until("\r\n");
    if (!size) return std::nullopt;
    const std::size_t count = std::strtoul(size->c_str(), nullptr, 16);
    const std::optional<std::string> chunk = in.exactly(count + 2);
    if (!chunk) return std::nullopt;
    if (count == 0) return whole;
    whole += chunk->substr(0, count);
  }
}

struct Bytes {
  std::string data;
  std::size_t at = 0;
};

ssize_t read_bytes(void* context, ipp_uchar_t* buffer, std::size_t length) {
  Bytes& bytes = *static_cast<Bytes*>(context);
  const std::size_t n = std::min(length, bytes.data.size() - bytes.at);
  std::memcpy(buffer, bytes.data.data() + bytes.at, n);
  bytes.at += n;
  return static_cast<ssize_t>(n);
}

ssize_t write_bytes(void* context, ipp_uchar_t* buffer, std::size_t length) {
  static_cast<Bytes*>(context)->data.append(reinterpret_cast<const char*>(buffer), length);
  return static_cast<ssize_t>(length);
}

void add_printer(ipp_t* answer) {
  ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, "zan");
  ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr,
               "ipp://localhost/printers/zan");
  ippAddInteger(answer, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
  ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", nullptr, "none");
  ippAddBoolean(answer, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
  ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-default", nullptr, "iso_a4_210x297mm");
}

void add_printing_job(ipp_t* answer) {
  ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", 7);
  ippAddString(answer, IPP_TAG_JOB, IPP_TAG_URI, "job-uri", nullptr, "ipp://localhost/jobs/7");
  ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_PROCESSING);
  ippAddString(answer, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-state-reasons", nullptr, "job-printing");
}

}  // namespace

FakePrintServer::FakePrintServer(const std::string& socket_path, Manner manner) : manner_(manner) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socket_path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0) {
    if (listener_ >= 0) ::close(listener_);
    throw std::runtime_error("cannot listen at " + socket_path);
  }
  acceptor_ = std::thread([this] { accept_loop(); });
}

FakePrintServer::~FakePrintServer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
  }
  stopping_.notify_all();
  acceptor_.join();
  for (std::thread& server : servers_) server.join();
  for (int fd : connections_) ::close(fd);
  ::close(listener_);
}

void FakePrintServer::accept_loop() {
  for (;;) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    std::lock_guard lock(mutex_);
    if (fd < 0 || stop_) {
      if (fd >= 0) ::close(fd);
      return;
    }
    connections_.push_back(fd);
    servers_.emplace_back([this, fd] { serve(fd); });
  }
}

void FakePrintServer::serve(int fd) {
  if (manner_ != Manner::stalls_while_printing) read_request(fd);
  std::unique_lock lock(mutex_);
  const auto wait = [&](std::chrono::milliseconds pause) {
    return !stopping_.wait_for(lock, pause, [&] { return stop_; });
  };
  switch (manner_) {
    case Manner::silent: stopping_.wait(lock, [&] { return stop_; }); break;
    case Manner::trickle:
      send_text(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 100000\r\n\r\n");
      while (wait(std::chrono::milliseconds(500))) send_text(fd, "\x02");
      break;
    case Manner::closes: ::shutdown(fd, SHUT_RDWR); break;
    case Manner::garbage:
      send_text(fd, "Guten Tag, hier ist kein Drucker.\r\n\r\n");
      ::shutdown(fd, SHUT_RDWR);
      break;
    case Manner::not_ipp:
      send_text(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 13\r\n\r\n<html></html>");
      wait(std::chrono::milliseconds(2000));
      break;
    case Manner::stalls_while_printing:
      lock.unlock();
      answer_as_printer(fd);
      break;
  }
}

void FakePrintServer::answer_as_printer(int fd) {
  Incoming in(fd);
  for (;;) {
    const std::optional<std::string> headers = in.until("\r\n\r\n");
    if (!headers) return;
    if (strcasecmp(header(*headers, "Expect").c_str(), "100-continue") == 0)
      send_text(fd, "HTTP/1.1 100 Continue\r\n\r\n");
    const std::optional<std::string> request_body = body(in, *headers);
    if (!request_body) return;
    Bytes request_bytes{*request_body};
    ipp_t* request = ippNew();
    if (ippReadIO(&request_bytes, read_bytes, 1, nullptr, request) != IPP_STATE_DATA) {
      ippDelete(request);
      return;
    }
    ipp_t* answer = ippNewResponse(request);
    switch (ippGetOperation(request)) {
      case IPP_OP_CUPS_GET_DEFAULT:
      case IPP_OP_CUPS_GET_PRINTERS:
      case IPP_OP_GET_PRINTER_ATTRIBUTES: add_printer(answer); break;
      case IPP_OP_PRINT_JOB:
      case IPP_OP_CREATE_JOB:
      case IPP_OP_SEND_DOCUMENT: add_printing_job(answer); break;
      case IPP_OP_GET_JOB_ATTRIBUTES: {
        std::unique_lock lock(mutex_);
        if (++job_looks_ > 1) {
          stopping_.wait(lock, [&] { return stop_; });
          ippDelete(request);
          ippDelete(answer);
          return;
        }
        add_printing_job(answer);
        break;
      }
      default: ippSetStatusCode(answer, IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED);
    }
    ippDelete(request);
    Bytes answer_bytes;
    ippWriteIO(&answer_bytes, write_bytes, 1, nullptr, answer);
    ippDelete(answer);
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                              std::to_string(answer_bytes.data.size()) + "\r\n\r\n" + answer_bytes.data;
    send_text(fd, reply);
  }
}

}  // namespace test_support
