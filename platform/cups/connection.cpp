#include "platform/cups/connection.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/host/terminal_lines.h"

namespace cups {
namespace {

using Clock = std::chrono::steady_clock;

// How long an exchange runs before the wait line shows.
constexpr std::chrono::milliseconds kQuietWait{500};
// How often a connection past its deadline is shut down again.
constexpr std::chrono::milliseconds kShutAgain{10};

constexpr char kWaitLine[] = "Warte auf Druckserver ...";

}  // namespace

// Watches the exchange in progress from a thread of its own. libcups reads an answer in
// many small reads, each of which a byte ends, so no bound on a single wait bounds the whole
// answer; and a timeout of libcups' own (httpSetTimeout) would make it poll the socket before
// each of those reads, twice. So libcups reads in its plain blocking way, and at the deadline
// this thread shuts the connection's socket down: whatever libcups waits on returns at once
// and fails. It also shows the wait line, and takes it away when the exchange ends.
struct Connection::Watch {
  std::mutex mutex;
  std::condition_variable changed;
  bool armed = false;
  bool expired = false;
  bool quit = false;
  Clock::time_point deadline;
  Clock::time_point line_at;
  http_t* http = nullptr;  // the connection of the exchange
  std::optional<host::ProgressLine> line;
  std::optional<host::EscBreaksWait> breakable;  // while the line shows
  std::thread thread;

  Watch() : thread([this] { run(); }) {}
  ~Watch() {
    {
      std::lock_guard lock(mutex);
      quit = true;
    }
    changed.notify_all();
    thread.join();
  }

  void run() {
    std::unique_lock lock(mutex);
    while (!quit) {
      if (!armed) {
        changed.wait(lock);
        continue;
      }
      const Clock::time_point now = Clock::now();
      if (!line && now >= line_at && host::watched_terminal()) {
        // The keys first: one typed as soon as the line shows is not echoed either.
        breakable.emplace();
        line.emplace();
        line->show(kWaitLine, /*now=*/true);
      }
      if (now >= deadline) {
        expired = true;
        // libcups connects anew when a request fails, and may go on waiting on the new
        // socket: each is shut down too, until the exchange ends. The socket's number is read
        // while libcups may be replacing it; either number is this exchange's socket.
        if (http && lib().httpGetFd(http) >= 0) ::shutdown(lib().httpGetFd(http), SHUT_RDWR);
        changed.wait_for(lock, kShutAgain);
        continue;
      }
      changed.wait_until(lock, line || now >= line_at ? deadline : std::min(line_at, deadline));
    }
  }

  void arm(Clock::time_point until) {
    {
      std::lock_guard lock(mutex);
      armed = true;
      expired = false;
      deadline = until;
      line_at = Clock::now() + kQuietWait;
    }
    changed.notify_all();
  }

  void disarm() {
    {
      std::lock_guard lock(mutex);
      armed = false;
      http = nullptr;
      if (line) {
        breakable.reset();
        line->clear();
        line.reset();
      }
    }
    changed.notify_all();
  }

  void watch(http_t* connection) {
    std::lock_guard lock(mutex);
    http = connection;
  }

  bool has_expired() {
    std::lock_guard lock(mutex);
    return expired;
  }
};

namespace {

std::string current_server() {
  const std::string host = lib().cupsServer();
  if (host.starts_with('/')) return host;
  return host + ":" + std::to_string(lib().ippPort());
}

}  // namespace

std::chrono::milliseconds wait_bound() {
  if (const char* value = std::getenv("ZANOPRESS_TIMEOUT")) {
    char* end = nullptr;
    const long seconds = std::strtol(value, &end, 10);
    if (end != value && *end == '\0' && seconds >= 1 && seconds <= 600) return std::chrono::seconds(seconds);
  }
  return kDefaultWaitBound;
}

std::string fault_text(Fault fault, std::string_view server) {
  const std::string name(server);
  switch (fault) {
    case Fault::no_server: return "Kein Druckserver erreichbar (" + name + ")";
    case Fault::no_answer: return "Der Druckserver " + name + " antwortet nicht";
    case Fault::closed: return "Der Druckserver " + name + " hat die Verbindung abgebrochen";
    case Fault::not_ipp: return "Unter " + name + " antwortet kein Druckserver (keine IPP-Antwort)";
    case Fault::none: break;
  }
  return "";
}

Connection::Connection() : watch_(std::make_unique<Watch>()) {}

Connection::Connection(std::chrono::milliseconds bound) : bound_(bound), watch_(std::make_unique<Watch>()) {}

Connection::~Connection() = default;

void Connection::close() {
  watch_->watch(nullptr);
  http_.reset();
}

std::string Connection::server() const {
  return current_server();
}

Exchange::Exchange(Connection& connection)
    : connection_(connection), deadline_(Clock::now() + connection.bound()) {
  connection_.watch_->arm(deadline_);
}

Exchange::~Exchange() {
  const bool cut = connection_.watch_->has_expired();
  connection_.watch_->disarm();
  // A connection that the deadline cut is of no further use.
  if (cut) connection_.http_.reset();
}

http_t* Exchange::http() {
  Connection& c = connection_;
  const std::string server = current_server();
  if (c.http_ && c.connected_to_ != server) {
    c.watch_->watch(nullptr);
    c.http_.reset();
  }
  if (c.http_) {
    c.watch_->watch(c.http_.get());
    return c.http_.get();
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
  if (left.count() <= 0) {
    connect_fault_ = Fault::no_answer;
    return nullptr;
  }
  c.http_.reset(lib().httpConnect2(lib().cupsServer(), lib().ippPort(), nullptr, AF_UNSPEC,
                                   lib().cupsEncryption(), 1, static_cast<int>(left.count()), nullptr));
  if (!c.http_) {
    connect_fault_ = Clock::now() >= deadline_ ? Fault::no_answer : Fault::no_server;
    return nullptr;
  }
  c.connected_to_ = server;
  c.watch_->watch(c.http_.get());
  connect_fault_ = Fault::none;
  return c.http_.get();
}

Fault Exchange::fault() const {
  if (expired()) return Fault::no_answer;
  http_t* http = connection_.http_.get();
  if (!http) return connect_fault_ == Fault::none ? Fault::no_server : connect_fault_;
  if (lib().httpGetStatus(http) != HTTP_STATUS_ERROR) return Fault::none;
  switch (lib().httpError(http)) {
    case ETIMEDOUT: return Fault::no_answer;
    // libcups read no HTTP answer, or no IPP message in one: either what answers is no print
    // server, or the server went away in the middle of its answer. A new connection tells.
    case 0:
    case EINVAL: return server_answers() ? Fault::not_ipp : Fault::closed;
    default: return Fault::closed;
  }
}

bool Exchange::server_answers() const {
  constexpr int kProbeMilliseconds = 500;
  const std::unique_ptr<http_t, Connection::Close> probe(
      lib().httpConnect2(lib().cupsServer(), lib().ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1,
                         kProbeMilliseconds, nullptr));
  if (!probe) return false;
  // A server that is going away can still take a connection for a moment, and then drops it
  // unanswered: only what answers a request with something is there. One that stays silent
  // is there too (a silent one had run out the deadline instead).
  static constexpr char kRequest[] = "OPTIONS * HTTP/1.1\r\nHost: localhost\r\n\r\n";
  const int fd = lib().httpGetFd(probe.get());
  bool there = ::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) > 0;
  pollfd answer{fd, POLLIN, 0};
  if (there && ::poll(&answer, 1, kProbeMilliseconds) == 1) {
    char first;
    there = ::recv(fd, &first, 1, 0) == 1;
  }
  return there;
}

bool Exchange::expired() const {
  return connection_.watch_->has_expired() || Clock::now() >= deadline_;
}

bool Exchange::pause(std::chrono::microseconds pause) const {
  std::this_thread::sleep_until(std::min(Clock::now() + pause, deadline_));
  return !expired();
}

}  // namespace cups
