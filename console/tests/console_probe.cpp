// A small program on the console run time for the pseudo-terminal tests: it carries out
// the steps given on its command line, one console operation each, in order.
//
//   clear                 screen_clear
//   colours=F,B,D         screen_set_colours (an empty field is omitted)
//   size=C,R              screen_set_size
//   at=R,C,V,S,E          screen_locate
//   p:TEXT  P:TEXT        screen_print, screen_print_line
//   read:PROMPT           key_read_line; the result is one line of the results file
//   poll                  key_poll until a key comes; its bytes in hex in the results file
//   poll1                 one key_poll; its bytes in hex (empty: no key) in the results file
//   wait=S                key_wait; the milliseconds it took in the results file
//   idle                  key_poll until a key comes, as a menu waits; its processor time in
//                         microseconds and how often it woke (voluntary context switches)
//                         in the results file
//   error=N               run_error(N)
//   div0                  an integer division by zero
//   run:COMMAND           run_command (may be empty)
//   end                   program_end
//
// TEXT is taken as CP437 bytes after decoding UTF-8, with \xHH for any byte and {N*C} for
// the character C repeated N times. The results file is named by PROBE_RESULTS.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
#include "console/line_input.h"
#include "console/program.h"
#include "console/run_command.h"
#include "console/run_error.h"
#include "console/screen.h"
#include "platform/cp437/cp437.h"

namespace {

std::vector<std::string> steps;

std::string decode(std::string_view in) {
  std::string utf8;
  std::string out;
  const auto flush_utf8 = [&] {
    out += cp437::from_utf8(utf8);
    utf8.clear();
  };
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in.substr(i, 2) == "\\x" && i + 3 < in.size()) {
      flush_utf8();
      out += static_cast<char>(std::stoi(std::string(in.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else if (in[i] == '{' && in.find('}', i) != std::string_view::npos) {
      flush_utf8();
      const std::size_t star = in.find('*', i);
      const std::size_t close = in.find('}', i);
      const int count = std::stoi(std::string(in.substr(i + 1, star - i - 1)));
      out += std::string(static_cast<std::size_t>(count), in[star + 1]);
      i = close;
    } else {
      utf8 += in[i];
    }
  }
  flush_utf8();
  return out;
}

std::vector<console::Arg> arguments(std::string_view list) {
  std::vector<console::Arg> args;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::string field(
        list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    args.push_back(field.empty() ? console::kKeep : console::Arg{std::stoi(field)});
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  args.resize(5, console::kKeep);
  return args;
}

void record(const std::string& line) {
  const char* name = std::getenv("PROBE_RESULTS");
  if (name == nullptr) return;
  std::ofstream out(name, std::ios::binary | std::ios::app);
  out << line << '\n';
}

std::string hex(const std::string& bytes) {
  std::string out;
  char digits[3];
  for (const unsigned char b : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", b);
    out += digits;
  }
  return out;
}

// Outside the sanitizer's checks, so that the processor's own trap is reached.
__attribute__((no_sanitize("undefined"), noinline)) int divide(int a, int b) {
  return a / b;
}

void run_steps() {
  for (const std::string& step : steps) {
    const std::string_view s = step;
    const auto value = [&](std::size_t skip) { return s.substr(skip); };
    if (s == "clear") {
      console::screen_clear();
    } else if (s.starts_with("colours=")) {
      const auto a = arguments(value(8));
      console::screen_set_colours(a[0], a[1], a[2]);
    } else if (s.starts_with("size=")) {
      const auto a = arguments(value(5));
      console::screen_set_size(a[0], a[1]);
    } else if (s.starts_with("at=")) {
      const auto a = arguments(value(3));
      console::screen_locate(a[0], a[1], a[2], a[3], a[4]);
    } else if (s.starts_with("p:")) {
      console::screen_print(console::Text{decode(value(2))});
    } else if (s.starts_with("P:")) {
      console::screen_print_line(console::Text{decode(value(2))});
    } else if (s.starts_with("read:")) {
      record(console::key_read_line(console::Text{decode(value(5))}).bytes());
    } else if (s == "poll") {
      console::Text key;
      while (key.empty()) key = console::key_poll();
      record(hex(key.bytes()));
    } else if (s == "poll1") {
      record(hex(console::key_poll().bytes()));
    } else if (s.starts_with("wait=")) {
      const auto start = std::chrono::steady_clock::now();
      console::key_wait(std::stoi(std::string(value(5))));
      const auto took = std::chrono::steady_clock::now() - start;
      record(std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    } else if (s == "idle") {
      rusage before{}, after{};
      getrusage(RUSAGE_SELF, &before);
      while (console::key_poll().empty()) {
      }
      getrusage(RUSAGE_SELF, &after);
      const auto us = [](const rusage& r) {
        return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1'000'000L + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
      };
      record(std::to_string(us(after) - us(before)) + " " + std::to_string(after.ru_nvcsw - before.ru_nvcsw));
    } else if (s.starts_with("error=")) {
      console::run_error(static_cast<console::ErrorCode>(std::stoi(std::string(value(6)))));
    } else if (s == "div0") {
      volatile int dividend = 7, zero = 0;
      record(std::to_string(divide(dividend, zero)));
    } else if (s.starts_with("run:")) {
      console::run_command(console::Text{decode(value(4))});
    } else if (s == "end") {
      console::program_end();
    } else {
      std::fprintf(stderr, "console_probe: unknown step %s\n", step.c_str());
      std::_Exit(2);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  steps.assign(argv + 1, argv + argc);
  return console::program_start(run_steps);
}
