// A private CUPS server for a test, started and stopped through private-cups.sh: it listens
// on a unix socket in its own temporary folder, so tests in parallel never meet, and when
// asked also on a free TCP port of the loopback address, as a print server of the network.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace test_support {

class PrivateCups {
 public:
  enum class Listening { socket, socket_and_tcp };
  // Starts the server; throws std::runtime_error when it does not come up.
  explicit PrivateCups(Listening listening = Listening::socket);
  ~PrivateCups();  // stops it and removes its folder
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // A PDF queue whose jobs land, each replacing the last, in output_path(name).
  void add_printer(const std::string& name, bool make_default = false, const std::string& description = "");
  // A PDF queue that keeps every job as its own file, folder/DATE_TIME_job-ID_TITLE.pdf
  // (2026-12-24_10-30-05_job-1_Brief.pdf), never replacing one.
  void add_folder_printer(const std::string& name, const std::string& folder, bool make_default = false);
  std::string output_path(const std::string& name) const;
  // Any queue as private-cups.sh makes it: {"add-folder-printer", NAME, FOLDER, "--shared",
  // "--media", "Letter", "--delay", "2"}, {"add-forward-printer", NAME, URI, "--default"}.
  void add_queue(const std::vector<std::string>& script_args);

  // NAME=VALUE entries that point a child at this server: CUPS_SERVER, HOME, CUPS_SERVERROOT.
  std::vector<std::string> env() const;
  // The names a child must not inherit, because they would choose another printer.
  static std::vector<std::string> unset_env() { return {"LPDEST", "PRINTER"}; }
  // Points libcups in this process at the server (and forgets any connection it held).
  void apply_to_this_process();

  // Runs a CUPS client program (lp, lpstat, ...) against the server with LC_ALL=C, so that
  // its output can be parsed. Returns the exit code; `output` gets stdout and stderr.
  int run(const std::vector<std::string>& argv, std::string* output = nullptr) const;

  std::string dir() const { return dir_; }
  std::string socket() const { return dir_ + "/cups.sock"; }
  // "127.0.0.1:PORT" where the server listens on TCP; empty when it does not.
  std::string tcp_address() const { return tcp_; }
  // The URI of one of its queues for another server: ipp://127.0.0.1:PORT/printers/NAME.
  std::string queue_uri(const std::string& name) const { return "ipp://" + tcp_ + "/printers/" + name; }

  // Ends the server at once, as a crash would; the folder stays until the object goes.
  void kill();

  // Waits until no job of any queue is pending or printing. False on timeout or when the
  // server cannot be asked.
  bool wait_for_jobs_done(std::chrono::milliseconds timeout);

 private:
  std::string dir_;
  std::string tcp_;
};

}  // namespace test_support
