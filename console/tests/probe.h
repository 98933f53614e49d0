// Runs the console probe (console_probe.cpp) on a real 80 x 25 pseudo-terminal, in a
// directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/pty/pty_terminal.h"
#include "tests/support/temp_folder.h"

namespace console_test {

using namespace std::chrono_literals;

// The prompt after a run-time error on the console.
inline const std::string kPrompt = "Beliebige Taste zum Fortsetzen drücken";

class Probe {
 public:
  // The probe with these steps. COMSPEC is taken out unless `options.env` gives it, so that
  // the probe runs the command interpreter built beside it.
  explicit Probe(std::vector<std::string> steps, pty_test::Options options = {}) {
    steps.insert(steps.begin(), CONSOLE_PROBE);
    start(std::move(steps), std::move(options));
  }

  // A shell command line, with $PROBE naming the probe, run by sh -c in the directory.
  static std::unique_ptr<Probe> shell(const std::string& script, pty_test::Options options = {}) {
    auto p = std::unique_ptr<Probe>(new Probe());
    p->start({"sh", "-c", script}, std::move(options));
    return p;
  }

  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  pty_test::Terminal& term() { return *term_; }

  // Waits for the end; the exit code.
  int finish() { return term_->wait_exit(10s); }

  // The lines of the results file: one a step that gives a result.
  std::vector<std::string> results() const {
    std::vector<std::string> lines;
    std::istringstream in(read("results"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // A file in the probe's directory, its bytes as they stand.
  std::string read(const std::string& name) const { return folder_.read(name); }

  const std::filesystem::path& dir() const { return folder_.path(); }

  // Waits until the row shows `utf8`, failing the test with the screen when it does not.
  void expect_text(int row, const std::string& utf8) {
    EXPECT_TRUE(term_->wait_for_text(row, utf8)) << "row " << row << " lacks \"" << utf8 << "\"\n"
                                                 << term_->dump();
  }

  // The end after a run-time error: the report, the prompt, a key, exit code 0.
  void expect_error_end(const std::string& message) {
    EXPECT_TRUE(term_->wait_for_text(message)) << term_->dump();
    EXPECT_TRUE(term_->wait_for_text(kPrompt)) << term_->dump();
    // Keys typed in the prompt's first moment do not answer it: the key goes once it waits.
    EXPECT_TRUE(term_->wait_for_key_wait()) << "the prompt does not wait for a key\n" << term_->dump();
    term_->send("k");
    EXPECT_EQ(finish(), 1) << term_->dump();
  }

 private:
  Probe() = default;

  void start(std::vector<std::string> argv, pty_test::Options options) {
    const bool comspec_given = std::any_of(options.env.begin(), options.env.end(),
                                           [](const std::string& e) { return e.starts_with("COMSPEC="); });
    if (!comspec_given) options.unset_env.push_back("COMSPEC");
    options.cwd = folder_.path().string();
    options.env.push_back("PROBE_RESULTS=" + (folder_ / "results").string());
    options.env.push_back(std::string("PROBE=") + CONSOLE_PROBE);
    term_ = std::make_unique<pty_test::Terminal>(std::move(argv), std::move(options));
  }

  test_support::TempFolder folder_;  // outlives the program that runs in it
  std::unique_ptr<pty_test::Terminal> term_;
};

// A row's text without the blanks at its end.
inline std::string trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

}  // namespace console_test
