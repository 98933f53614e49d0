#include "tests/support/private_cups.h"

#include <cups/cups.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

// Runs the fixture's script; throws with what it said when it fails.
std::string script(const std::vector<std::string>& args, const std::string& dir, const std::string& what) {
  Program program{.argv = {PRIVATE_CUPS_SCRIPT}};
  program.argv.insert(program.argv.end(), args.begin(), args.end());
  if (!dir.empty()) program.env.push_back("CUPS_DIR=" + dir);
  const Outcome outcome = run_program(program);
  if (outcome.exit_code != 0) throw std::runtime_error(what + ": " + outcome.describe());
  return outcome.out;
}

// The value of `export NAME='value'` in the lines that the script's start prints.
std::string exported(const std::string& lines, const std::string& name) {
  const std::string prefix = "export " + name + "='";
  const auto at = lines.find(prefix);
  if (at == std::string::npos) return {};
  const auto end = lines.find('\n', at);
  std::string quoted = lines.substr(at + prefix.size(), end - at - prefix.size());
  if (!quoted.empty() && quoted.back() == '\'') quoted.pop_back();
  std::string value;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    if (quoted.compare(i, 4, "'\\''") == 0) {
      value += '\'';
      i += 3;
    } else {
      value += quoted[i];
    }
  }
  return value;
}

}  // namespace

PrivateCups::PrivateCups(Listening listening) {
  std::vector<std::string> args = {"start"};
  if (listening == Listening::socket_and_tcp) args.push_back("--tcp");
  const std::string lines = script(args, "", "the private CUPS server did not start");
  dir_ = exported(lines, "CUPS_DIR");
  tcp_ = exported(lines, "CUPS_TCP");
  if (dir_.empty()) throw std::runtime_error("the private CUPS server named no folder");
}

PrivateCups::~PrivateCups() {
  try {
    script({"stop"}, dir_, "the private CUPS server did not stop");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
}

void PrivateCups::add_printer(const std::string& name, bool make_default, const std::string& description) {
  std::vector<std::string> args = {"add-printer", name};
  if (make_default) args.push_back("--default");
  if (!description.empty()) args.insert(args.end(), {"--description", description});
  script(args, dir_, "cannot add the printer " + name);
}

void PrivateCups::add_folder_printer(const std::string& name, const std::string& folder, bool make_default) {
  std::vector<std::string> args = {"add-folder-printer", name, folder};
  if (make_default) args.push_back("--default");
  script(args, dir_, "cannot add the printer " + name);
}

void PrivateCups::add_queue(const std::vector<std::string>& script_args) {
  script(script_args, dir_, "cannot add the queue " + (script_args.size() > 1 ? script_args[1] : ""));
}

void PrivateCups::kill() {
  const pid_t pid = std::atoi(read_file(dir_ + "/cupsd.pid").c_str());
  if (pid <= 0 || ::kill(pid, SIGKILL) != 0) return;
  // Gone once nobody can signal it any more, or only its zombie is left for init to reap.
  for (int i = 0; i < 1000; ++i) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const auto state = stat.find(") ");
    if (stat.empty() || (state != std::string::npos && stat[state + 2] == 'Z')) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string PrivateCups::output_path(const std::string& name) const {
  return dir_ + "/out/" + name + ".pdf";
}

std::vector<std::string> PrivateCups::env() const {
  return {"CUPS_SERVER=" + socket(), "HOME=" + dir_ + "/home", "CUPS_SERVERROOT=" + dir_ + "/client"};
}

void PrivateCups::apply_to_this_process() {
  for (const auto& entry : env()) {
    const auto eq = entry.find('=');
    ::setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
  }
  for (const auto& name : unset_env()) ::unsetenv(name.c_str());
  // libcups keeps the server name it read first, and its connection to that server.
  cupsSetServer(nullptr);
}

int PrivateCups::run(const std::vector<std::string>& argv, std::string* output) const {
  Program program{.argv = argv, .env = env(), .unset_env = unset_env()};
  program.env.push_back("LC_ALL=C");
  const Outcome outcome = run_program(program);
  if (output) *output = outcome.out + outcome.err;
  return outcome.exit_code;
}

bool PrivateCups::wait_for_jobs_done(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  http_t* http =
      httpConnect2(socket().c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
  if (!http) return false;
  bool done = false;
  while (!done && Clock::now() < deadline) {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    if (n < 0) break;
    done = true;
    for (int i = 0; i < n; ++i) done = done && jobs[i].state >= IPP_JSTATE_STOPPED;
    cupsFreeJobs(n, jobs);
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  httpClose(http);
  return done;
}

}  // namespace test_support
