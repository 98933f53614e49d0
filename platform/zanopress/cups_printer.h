// The default CUPS printer and handing a PDF to it.
//
// The default is what libcups makes of LPDEST, PRINTER (not "lp"), ~/.cups/lpoptions and
// the server's default, in that order. Every exchange with the server runs on a
// connection of our own whose waits are bounded (kDefaultTimeout, or ZANOPRESS_TIMEOUT
// seconds), so that a server that accepts and never answers cannot hang the caller.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace zanopress {

inline constexpr std::chrono::seconds kDefaultTimeout{10};

// The wait bound: ZANOPRESS_TIMEOUT seconds (1-600) when set, kDefaultTimeout otherwise.
std::chrono::seconds print_server_timeout();

class DefaultPrinter {
 public:
  enum class Reach { ok, no_server, no_answer, no_default, unknown_printer };

  explicit DefaultPrinter(std::chrono::seconds timeout);
  ~DefaultPrinter();
  DefaultPrinter(const DefaultPrinter&) = delete;
  DefaultPrinter& operator=(const DefaultPrinter&) = delete;

  // Connects and finds the default destination.
  Reach find();
  // The printer's name (UTF-8) after find() gave ok; the name that was asked for after
  // unknown_printer.
  const std::string& name() const { return name_; }
  // The server as libcups names it (a host or a socket path).
  const std::string& server() const { return server_; }

  // Hands `pdf` over as one job titled `title` (UTF-8). Returns the job's number, or 0
  // with `message` set (one German line, CP437); a job begun and then refused is cancelled.
  int submit(std::string_view pdf, const std::string& title, std::string& message);

 private:
  struct State;
  State* state_;
  std::string name_;
  std::string server_;
};

}  // namespace zanopress
