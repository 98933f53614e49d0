// Turns the screen's cell buffer (80 x 25, or the screen's rows) into the bytes that bring the terminal from
// the frame it shows to the new one: only the cells that changed, the colours only where the attribute
// changes, the cursor only where it moved. Pure: it writes into a string, so the bytes can
// be checked without a terminal.
//
// A cell that the program has never written holds what the terminal had when the program
// started (the shell's lines, say): nobody here knows what that is, so it is never sent,
// and a scroll over such cells is left to the terminal itself, which moves them along.
#pragma once

#include <array>
#include <bitset>
#include <string>
#include <vector>

#include "platform/host/terminal_charset.h"
#include "platform/pc/detail/terminal_io.h"
#include "platform/pc/screen.h"

namespace pc {

using Frame = std::array<Cell, kMaxRows * kColumns>;
// Which cells of a frame the program has written, in the frame's order.
using Written = std::bitset<kMaxRows * kColumns>;

class FrameRenderer {
 public:
  // `truecolor`: the exact CGA RGB values instead of the 16 ANSI colours. `charset`: the
  // terminal's character set; without one, UTF-8. A render ends in the normal set.
  explicit FrameRenderer(bool truecolor = false, const host::TerminalCharset* charset = nullptr)
      : truecolor_(truecolor), charset_(charset) {}

  // The terminal's contents, colours, cursor and cursor shape are unknown: the next render
  // sends every written cell.
  void invalidate();

  // The screen's height (rows()); kRows unless set.
  void set_screen_rows(int rows);

  // Rows top..bottom (1-based, within the screen) are to move up by one on the
  // terminal itself, ahead of the next render's cells: for a scroll over cells that the
  // program has not written. Scrolls of one region in a row are sent together.
  void scroll_up(int top, int bottom);

  // Appends to `out` what turns the last rendered frame into `frame` on a terminal of
  // `size`, sending only the cells that `written` holds. A terminal smaller than the screen
  // shows what fits and, on its last row, that the program needs 80 x its rows; on a larger one,
  // what lies beside a row is blanked once the program has written the whole row, and what
  // lies below the screen once it has written every cell.
  void render(const Frame& frame, const Written& written, Position cursor, CursorShape shape, io::Size size,
              std::string& out);

 private:
  struct Scroll {
    int top, bottom, count;
  };
  void move_to(int row, int column, std::string& out);
  void set_attribute(std::uint8_t attr, std::string& out);
  void set_default_colours(std::string& out);
  void put(int row, int column, std::uint8_t ch, std::uint8_t attr, io::Size size, std::string& out);
  void hide_cursor(std::string& out);
  void forget_contents();
  void send_scrolls(int rows, std::string& out);

  bool truecolor_;
  const host::TerminalCharset* charset_;
  bool line_drawing_ = false;  // the terminal's line-drawing set is switched in
  bool set_known_ = false;     // whether line_drawing_ is what the terminal has
  Frame shown_{};
  Written known_{};  // the cells whose shown_ is what the terminal shows
  int screen_rows_ = kRows;
  std::bitset<kMaxRows> beside_blank_{};  // rows whose part right of column 80 is blank
  bool below_blank_ = false;              // the rows below the screen are blank
  bool message_shown_ = false;            // a small terminal's last row says what is needed
  int message_at_ = 0;                    // the row where that was said last; 0 none
  std::vector<Scroll> scrolls_;           // for the terminal to do before the next cells
  io::Size size_{0, 0};
  int attr_ = -1;             // the attribute the terminal's SGR state stands for; -1 unknown
  int row_ = 0, column_ = 0;  // where the terminal's cursor is; 0 unknown (or a wrap pending)
  int shape_ = -1;            // the CursorShape last set (normal or insert); -1 unknown
  int visible_ = -1;          // whether the cursor shows: 1, 0, or -1 unknown
};

}  // namespace pc
