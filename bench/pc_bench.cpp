// The PC screen and keyboard on a terminal: the processor time that waiting for a key
// costs, and the bytes that painting and repainting a menu-like screen sends.
//
//   pc_bench          runs both measurements and prints the figures
//   pc_bench idle     (run by the bench on a pseudo-terminal) polls for keys as the console
//                     does until a key comes (the bench sends one after 5 s), then shows the
//                     processor time it used and how often it woke
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "bench/idle_figure.h"
#include "platform/cp437/cp437.h"
#include "platform/pc/frame_renderer.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/screen.h"
#include "tests/pty/pty_terminal.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kIdleTime = 5s;
constexpr auto kUntilInput = -1ms;  // as the console waits for a key that it needs: no limit

void text(pc::Frame& f, int row, int column, std::string_view s, std::uint8_t attr) {
  for (std::size_t i = 0; i < s.size(); ++i)
    f[static_cast<std::size_t>((row - 1) * pc::kColumns + column - 1) + i] = {static_cast<std::uint8_t>(s[i]),
                                                                              attr};
}

// A menu as the program shows it: blue, a double frame, yellow headings, white lines.
pc::Frame menu_screen() {
  pc::Frame f;
  f.fill({' ', 0x1F});
  const std::uint8_t frame = 0x1F, heading = 0x1E, item = 0x1F, path = 0x1E;
  text(f, 2, 5, "\xC9" + std::string(70, '\xCD') + "\xBB", frame);
  for (int row = 3; row <= 21; ++row) text(f, row, 5, "\xBA", frame), text(f, row, 76, "\xBA", frame);
  text(f, 22, 5, "\xC8" + std::string(70, '\xCD') + "\xBC", frame);
  text(f, 3, 20, "Verzeichnisliste drucken mit Zanopress"_cp437, heading);
  text(f, 5, 8, "Aktueller Pfad:"_cp437, item);
  text(f, 6, 8, "C:\\home\\benutzer\\dokumente"_cp437, path);
  const char* items[] = {"1   Pfad \x84ndern",
                         "2   Druckereinrichtung",
                         "3   Druckauftrag ansehen",
                         "Enter  Druckauftrag drucken",
                         "4   Anleitung ansehen",
                         "5   Anleitung drucken",
                         "Esc Ende"};
  int row = 9;
  for (const char* s : items) text(f, row++, 8, s, item), ++row;
  text(f, 24, 1, " Zanopress Verzeichnisliste  Version 1.0"_cp437, 0x70);
  return f;
}

int idle() {
  pc::Frame f = menu_screen();
  for (int r = 1; r <= pc::kRows; ++r)
    for (int c = 1; c <= pc::kColumns; ++c)
      pc::set_cell(r, c, f[static_cast<std::size_t>((r - 1) * 80 + c - 1)]);
  pc::flush();
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  while (!pc::poll_key()) {
    pc::flush();
    pc::wait_for_input(kUntilInput);
  }
  getrusage(RUSAGE_SELF, &after);
  auto us = [](const rusage& r) {
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1'000'000L + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
  };
  const std::string line = "cpu " + std::to_string(us(after) - us(before)) + " us " +
                           std::to_string(after.ru_nvcsw - before.ru_nvcsw) + " ";
  for (std::size_t i = 0; i < line.size(); ++i)
    pc::set_cell(1, 1 + static_cast<int>(i), {static_cast<std::uint8_t>(line[i]), 0x07});
  pc::flush();
  pc::hand_back();
  return 0;
}

// The peer: a terminal program that repaints the whole screen on every change, each cell
// with its position and full colours.
std::size_t naive_paint_bytes(const pc::Frame& f) {
  std::size_t bytes = 0;
  for (int r = 1; r <= pc::kRows; ++r)
    for (int c = 1; c <= pc::kColumns; ++c) {
      const pc::Cell& cell = f[static_cast<std::size_t>((r - 1) * pc::kColumns + c - 1)];
      std::string glyph;
      cp437::append_utf8(glyph, cp437::kGlyphs[cell.ch]);
      bytes += ("\x1b[" + std::to_string(r) + ";" + std::to_string(c) + "H\x1b[0;3" +
                std::to_string(cell.attr & 7) + ";4" + std::to_string((cell.attr >> 4) & 7) + "m")
                   .size() +
               glyph.size();
    }
  return bytes;
}

void measure_bytes() {
  const pc::Frame menu = menu_screen();
  const std::size_t naive = naive_paint_bytes(menu);
  std::printf("peer: a full repaint with position and colours for every cell: %zu bytes each time\n", naive);
  pc::Written all;
  all.set();  // the menu covers the whole screen
  for (bool truecolor : {false, true}) {
    pc::FrameRenderer r(truecolor);
    std::string first, again;
    r.render(menu, all, {25, 1}, pc::CursorShape::hidden, {25, 80}, first);
    r.render(menu, all, {25, 1}, pc::CursorShape::hidden, {25, 80}, again);
    pc::Frame changed = menu;
    text(changed, 6, 8, "C:\\tmp\\anderer\\pfad        "_cp437, 0x1E);
    std::string path;
    r.render(changed, all, {25, 1}, pc::CursorShape::hidden, {25, 80}, path);
    std::printf(
        "%-10s first paint of the menu: %zu bytes (goal <= 4096), %.3f of the peer's; painted again: %zu "
        "bytes"
        " (goal <= 64), %.4f of the peer's; a new path: %zu bytes, %.4f of the peer's\n",
        truecolor ? "truecolor" : "16 colour", first.size(), static_cast<double>(first.size()) / naive,
        again.size(), static_cast<double>(again.size()) / naive, path.size(),
        static_cast<double>(path.size()) / naive);
  }
}

int measure_idle(const char* self) {
  pty_test::Terminal t({self, "idle"});
  if (!t.wait_for_text(3, "Verzeichnisliste")) {  // the menu is painted: the child polls
    std::fprintf(stderr, "the idle child did not start:\n%s\n", t.dump().c_str());
    return 1;
  }
  std::this_thread::sleep_for(kIdleTime);
  t.send("k");
  if (!t.wait_for_text(1, "cpu ", 10s)) {
    std::fprintf(stderr, "the idle child gave no figure:\n%s\n", t.dump().c_str());
    return 1;
  }
  t.wait_exit();
  long us = 0, wakeups = 0;
  if (std::sscanf(t.row_text(1).c_str(), "cpu %ld us %ld", &us, &wakeups) != 2) {
    std::fprintf(stderr, "the idle child's figure is unreadable: %s\n", t.row_text(1).c_str());
    return 1;
  }
  bench::print_idle_figure("idle key polling", std::chrono::duration<double>(kIdleTime).count(), us, wakeups);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "idle") return idle();
  measure_bytes();
  return measure_idle(argv[0]);
}
