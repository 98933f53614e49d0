#include "tests/support/fake_print_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace test_support {
namespace {

void send_text(int fd, const char* text) {
  (void)!::send(fd, text, std::strlen(text), MSG_NOSIGNAL);
}

// Reads what the client sends until it pauses for a moment: the request's headers and as much
// of its body as it sends at once.
void read_request(int fd) {
  char buffer[4096];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 50) > 0 && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
  }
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
  read_request(fd);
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
  }
}

}  // namespace test_support
