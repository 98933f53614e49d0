// Turns the 80 x 25 cell buffer into the bytes that bring the terminal from the frame it
// shows to the new one: only the cells that changed, the colours only where the attribute
// changes, the cursor only where it moved. Pure: it writes into a string, so the bytes can
// be checked without a terminal.
#pragma once

#include <array>
#include <string>

#include "platform/pc/screen.h"
#include "platform/pc/terminal_io.h"

namespace pc {

using Frame = std::array<Cell, kRows * kColumns>;

class FrameRenderer {
 public:
  // `truecolor`: the exact CGA RGB values instead of the 16 ANSI colours.
  explicit FrameRenderer(bool truecolor = false) : truecolor_(truecolor) {}

  // The terminal's contents, colours, cursor and cursor shape are unknown: the next render
  // sends everything.
  void invalidate();

  // Appends to `out` what turns the last rendered frame into `frame` on a terminal of
  // `size`. A terminal smaller than 80 x 25 shows what fits and, on its last row, that the
  // program needs 80 x 25; on a larger one, what lies beside and below is blanked.
  void render(const Frame& frame, Position cursor, CursorShape shape, io::Size size, std::string& out);

 private:
  void move_to(int row, int column, std::string& out);
  void set_attribute(std::uint8_t attr, std::string& out);
  void set_default_colours(std::string& out);
  void put(int row, int column, std::uint8_t ch, std::uint8_t attr, io::Size size, std::string& out);

  bool truecolor_;
  Frame shown_{};
  bool valid_ = false;
  io::Size size_{0, 0};
  int attr_ = -1;             // the attribute the terminal's SGR state stands for; -1 unknown
  int row_ = 0, column_ = 0;  // where the terminal's cursor is; 0 unknown (or a wrap pending)
  int shape_ = -1;            // the CursorShape last set (normal or insert); -1 unknown
  int visible_ = -1;          // whether the cursor shows: 1, 0, or -1 unknown
};

}  // namespace pc
