// The one connection to a print server that zanprint and mutari use, and the one rule for
// waiting on it.
//
// The server is the one libcups names (CUPS_SERVER as a socket path or host:port,
// client.conf's ServerName, else the local scheduler), reached with the encryption that
// libcups is set to. Every exchange with it (connecting, the request and the whole answer)
// has one deadline: a server that never answers, and one that trickles its answer a byte at
// a time, both cost the caller the same bounded wait. When an exchange has lasted half a
// second and someone watches the terminal, the line "Warte auf Druckserver ..." says so
// until it ends.
//
// When a libcups call on the connection fails, fault() tells a fault of the wire (no server,
// no answer in time, the connection closed, an answer that is not IPP) from a refusal that the
// server answered (then cupsLastError() holds the server's status).
#pragma once

#include <cups/cups.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cups/library.h"

namespace cups {

inline constexpr std::chrono::seconds kDefaultWaitBound{10};

// The deadline of one exchange: ZANOPRESS_TIMEOUT seconds (1-600) when set, else
// kDefaultWaitBound.
std::chrono::milliseconds wait_bound();

enum class Fault {
  none,       // the server answered in IPP (its answer may still be a refusal)
  no_server,  // nothing takes the connection
  no_answer,  // no whole answer within the deadline
  closed,     // the server closed the connection before it had answered
  not_ipp,    // what answered is no print server
};

// The fault as the start of a German sentence (UTF-8) that names the server, such as
// "Der Druckserver 127.0.0.1:631 antwortet nicht"; empty for Fault::none.
std::string fault_text(Fault fault, std::string_view server);

class Connection {
 public:
  // Each exchange waits at most `bound`; without one, wait_bound() as the environment says
  // at the exchange's start.
  Connection();
  explicit Connection(std::chrono::milliseconds bound);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  std::chrono::milliseconds bound() const { return bound_.value_or(wait_bound()); }
  // Closes the connection to the server, if one is open; the next exchange connects anew.
  void close();
  // The server as it shows in messages: a socket path, or host:port.
  std::string server() const;

 private:
  friend class Exchange;
  struct Watch;
  struct Close {
    void operator()(http_t* http) const { lib().httpClose(http); }
  };

  std::optional<std::chrono::milliseconds> bound_;
  std::unique_ptr<Watch> watch_;
  // Closed before the watch that may shut its socket down goes.
  std::unique_ptr<http_t, Close> http_;
  std::string connected_to_;  // the server named when http_ was made
};

// One exchange with the server, from its construction to its end: its deadline is the
// connection's bound from now.
class Exchange {
 public:
  explicit Exchange(Connection& connection);
  ~Exchange();
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  // The connection, made now if there is none yet (or the environment names another server
  // than before); nullptr when it cannot be made, and fault() says why.
  http_t* http();
  // What went wrong on the wire in the last call that failed; Fault::none when the server
  // answered.
  Fault fault() const;
  // Whether the deadline has passed.
  bool expired() const;
  // Waits `pause`, or less when the deadline comes first; false when it has come.
  bool pause(std::chrono::microseconds pause) const;

 private:
  // Whether something at the server's address answers a request now.
  bool server_answers() const;

  Connection& connection_;
  std::chrono::steady_clock::time_point deadline_;
  Fault connect_fault_ = Fault::none;
};

}  // namespace cups
