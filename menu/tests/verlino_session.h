// verlino as a user meets it: the built program on a real 80 x 25 pseudo-terminal, with
// the real command interpreter beside it, in a working folder of its own, and with
// stand-ins for the print system's tools and the printer setup first on PATH. Each
// stand-in records its name and arguments in a log and says on the screen that it ran.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437/cp437.h"
#include "tests/pty/pty_terminal.h"
#include "tests/support/temp_folder.h"

namespace menu_test {

using namespace std::chrono_literals;
using test_support::read_file;
using test_support::TempFolder;
using test_support::write_file;

// What a stand-in prints; the menu's next draw replaces it.
inline constexpr const char* kStandInMark = "STANDIN-RAN";

// A host path as the interpreter names it: "C:" and the path with "\\" for "/".
inline std::string dos_name(const std::filesystem::path& host) {
  std::string name = "C:";
  for (const char c : cp437::from_utf8(host.string())) name += c == '/' ? '\\' : c;
  return name;
}

// How a session starts verlino, beyond the usual.
struct SessionSetup {
  // Where the job files lie: in the working folder (VERLINO_JOB_DIR), where a test looks at
  // them; in a folder of their own beside it (VERLINO_JOB_DIR=jobs()), so that the working
  // folder is only the start folder; or in verlino's own private job folder, made in
  // runtime_dir() (XDG_RUNTIME_DIR; TMPDIR is tmp_dir()).
  enum class JobFiles { in_work, beside, private_folder };
  JobFiles job_files = JobFiles::in_work;
  // verlino as a user who cannot write the working folder: as nobody (setpriv) when the
  // test runs as root, else with the folder made read-only. The test's folders that
  // verlino and its tools use are opened to that user.
  bool unprivileged = false;
  std::filesystem::path cwd{};     // the start folder; empty: work()
  std::vector<std::string> env{};  // more NAME=VALUE for verlino
};

class VerlinoSession {
 public:
  // `argv` empty: verlino itself; otherwise that command line, with "$VERLINO" for it.
  // `prepare`, when given, sets up the working folder before the program starts;
  // `terminal_options`, the terminal (its answers, the environment); `setup`, where the job
  // files lie and as whom verlino runs.
  explicit VerlinoSession(std::vector<std::string> argv = {},
                          const std::function<void(const std::filesystem::path&)>& prepare = {},
                          const std::function<void(pty_test::Options&)>& terminal_options = {},
                          const SessionSetup& setup = {}) {
    namespace fs = std::filesystem;
    for (const auto& folder : {work(), jobs(), runtime_dir(), tmp_dir(), home()})
      fs::create_directory(folder);
    if (prepare) prepare(work());
    fs::create_directory(folder_ / "bin");
    for (const char* name : {"mutari", "zanview", "zanprint"}) {
      const auto script = folder_ / "bin" / name;
      write_file(script, "#!/bin/sh\necho \"$(basename \"$0\")${*:+ $*}\" >> '" + log_path().string() +
                             "'\necho " + kStandInMark + "\n");
      fs::permissions(script, fs::perms::owner_all);
    }
    // The interpreter that verlino starts records each command line exactly, byte for
    // byte, and hands it on to the real one.
    const auto interpreter = folder_ / "bin" / "recording-interpreter";
    write_file(interpreter, "#!/bin/sh\nprintf '%s\\n' \"$2\" >> '" + commands_path().string() + "'\nexec '" +
                                VERLINO_BIN_DIR + "/command.com' \"$@\"\n");
    fs::permissions(interpreter, fs::perms::owner_all);
    pty_test::Options options;
    options.cwd = (setup.cwd.empty() ? work() : setup.cwd).string();
    const char* path = std::getenv("PATH");
    options.env = {
        "PATH=" + (folder_ / "bin").string() + ":" + VERLINO_BIN_DIR + ":" + (path ? path : "/usr/bin:/bin"),
        std::string("VERLINO=") + VERLINO_PATH, "COMSPEC=" + interpreter.string(), "HOME=" + home().string()};
    options.unset_env = {"COLORTERM", "LPDEST", "PRINTER", "ZANOPRESS_PDF_DIR"};
    switch (setup.job_files) {
      case SessionSetup::JobFiles::in_work:
        options.env.push_back("VERLINO_JOB_DIR=" + work().string());
        break;
      case SessionSetup::JobFiles::beside: options.env.push_back("VERLINO_JOB_DIR=" + jobs().string()); break;
      case SessionSetup::JobFiles::private_folder:
        options.env.push_back("XDG_RUNTIME_DIR=" + runtime_dir().string());
        options.env.push_back("TMPDIR=" + tmp_dir().string());
        options.unset_env.push_back("VERLINO_JOB_DIR");
        break;
    }
    options.env.insert(options.env.end(), setup.env.begin(), setup.env.end());
    if (terminal_options) terminal_options(options);
    if (argv.empty()) argv = {VERLINO_PATH};
    if (setup.unprivileged) become_unprivileged(argv);
    terminal_ = std::make_unique<pty_test::Terminal>(argv, options);
  }

  pty_test::Terminal& terminal() { return *terminal_; }
  // The built tool `name` (zanview, zanprint) in place of its stand-in from now on.
  void use_real(const std::string& name) {
    write_file(folder_ / "bin" / name,
               "#!/bin/sh\nexec '" + std::string(VERLINO_BIN_DIR) + "/" + name + "' \"$@\"\n");
  }
  std::filesystem::path work() const { return folder_ / "work"; }
  std::filesystem::path jobs() const { return folder_ / "jobs"; }
  std::filesystem::path runtime_dir() const { return folder_ / "run"; }
  std::filesystem::path tmp_dir() const { return folder_ / "tmp"; }
  std::filesystem::path home() const { return folder_ / "home"; }
  // What a folder holds, by name, sorted.
  static std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The working folder as the interpreter names it ("C:\\tmp\\...\\work"), CP437.
  std::string work_dos() const { return dos_name(work()); }
  std::filesystem::path log_path() const { return folder_ / "log"; }
  std::string log() const { return read_file(log_path()); }
  // The command lines handed to the interpreter so far, one a line, as CP437 bytes.
  std::filesystem::path commands_path() const { return folder_ / "commands"; }
  std::string commands() const { return read_file(commands_path()); }

  // The menu stands complete and waits for a key: the F2 line is drawn and the cursor
  // waits behind it.
  bool menu_shown() const {
    const auto cursor = terminal_->cursor();
    return cursor.row == 23 && cursor.column == 68 &&
           terminal_->row_text(23).starts_with("        (F2) - Anleitung zu Zanopress ausdrucken") &&
           terminal_->row_text(21).starts_with("   Hilfe:") && !screen_has(kStandInMark);
  }
  bool menu_waiting(std::chrono::milliseconds timeout = 10s) {
    return terminal_->wait_until([&] { return menu_shown(); }, timeout);
  }

  // A key that starts a stand-in: its line in the log and its mark in the output, then the
  // menu back. The log is written before the mark, while the menu still stands from before
  // the key: the menu waited for is the one after the mark.
  bool run_stand_in(const std::string& keys, const std::string& expected_log) {
    const std::size_t before = terminal_->output().size();
    terminal_->send(keys);
    return terminal_->wait_until(
               [&] {
                 return log() == expected_log &&
                        terminal_->output().find(kStandInMark, before) != std::string::npos;
               },
               10s) &&
           menu_waiting();
  }

  bool screen_has(const std::string& utf8) const {
    for (int row = 1; row <= 25; ++row)
      if (terminal_->row_text(row).find(utf8) != std::string::npos) return true;
    return false;
  }

  // The lines of a job file, without their CR LF.
  std::vector<std::string> file_lines(const std::string& name) const {
    std::vector<std::string> lines;
    std::istringstream in(read_file(work() / name));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

 private:
  // The working folder closed to verlino's user, the folders that it writes open to it.
  void become_unprivileged(std::vector<std::string>& argv) {
    namespace fs = std::filesystem;
    constexpr auto open_to_all = fs::perms::all;
    constexpr auto readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder_.path(), readable);
    fs::permissions(folder_ / "bin", readable);
    for (const auto& entry : fs::directory_iterator(folder_ / "bin")) fs::permissions(entry.path(), readable);
    for (const auto& file : {log_path(), commands_path()}) {
      write_file(file, "");
      fs::permissions(
          file, open_to_all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
    }
    for (const auto& folder : {runtime_dir(), tmp_dir(), home(), jobs()})
      fs::permissions(folder, open_to_all);
    if (geteuid() == 0) {
      fs::permissions(work(), readable);  // root's: nobody may read it, not write it
      argv.insert(argv.begin(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    } else {
      fs::permissions(work(), fs::perms::owner_read | fs::perms::owner_exec);
    }
  }

  TempFolder folder_;
  std::unique_ptr<pty_test::Terminal> terminal_;
};

// The screen as it should be: text and colours of every cell.
class ScreenModel {
 public:
  static constexpr int kAnyCharacter = -1;
  explicit ScreenModel(int fg, int bg) {
    for (auto& row : rows_) row.assign(80, Expected{' ', fg, bg});
  }
  // Puts UTF-8 text from a cell on, going on in the next row at the right edge.
  void put(int row, int column, const std::string& utf8, int fg, int bg) {
    for (const char byte : cp437::from_utf8(utf8)) {
      if (column > 80) ++row, column = 1;
      rows_[row - 1][column - 1] = Expected{static_cast<unsigned char>(byte), fg, bg};
      ++column;
    }
  }
  // Fixes only the colours of `count` cells; their characters are free wording.
  void colours(int row, int column, int count, int fg, int bg) {
    for (; count > 0; --count, ++column) rows_[row - 1][column - 1] = Expected{kAnyCharacter, fg, bg};
  }
  // Every cell of `rows` (all when empty) as expected; the differences in the message.
  testing::AssertionResult matches(const pty_test::Terminal& terminal, std::vector<int> rows = {}) const {
    if (rows.empty())
      for (int row = 1; row <= 25; ++row) rows.push_back(row);
    std::ostringstream wrong;
    int count = 0;
    for (const int row : rows)
      for (int column = 1; column <= 80; ++column) {
        const Expected& want = rows_[row - 1][column - 1];
        const pty_test::Cell got = terminal.cell(row, column);
        if ((want.ch != kAnyCharacter && got.ch != want.ch) || got.fg != want.fg || got.bg != want.bg) {
          if (++count <= 12)
            wrong << "row " << row << " column " << column << ": want " << int(want.ch) << " " << want.fg
                  << " on " << want.bg << ", got " << int(got.ch) << " " << got.fg << " on " << got.bg
                  << "\n";
        }
      }
    if (count == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << count << " cells differ\n" << wrong.str() << terminal.dump();
  }

 private:
  struct Expected {
    int ch;  // kAnyCharacter: only the colours are fixed
    int fg;
    int bg;
  };
  std::array<std::vector<Expected>, 25> rows_;
};

}  // namespace menu_test
