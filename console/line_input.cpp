#include "console/line_input.h"

#include <algorithm>
#include <string>

#include "console/detail/keyboard.h"
#include "console/detail/line_item.h"
#include "console/detail/program.h"
#include "console/detail/screen.h"
#include "console/program.h"
#include "console/run_error.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/scan_codes.h"
#include "platform/pc/screen.h"

namespace console {

namespace {

using detail::EditCursor;

constexpr std::size_t kLongestLine = 255;

bool is_word_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// With standard input redirected, its lines end in LF or CR LF: a line feed ends the line
// too, except right after the CR that ended the line before.
bool line_ended_by_cr = false;

class LineEditor {
 public:
  explicit LineEditor(pc::Position origin) : origin_(origin) {}

  // Edits until Enter; returns the typed line with the cursor on the row after it.
  std::string edit() {
    show_cursor();
    for (;;) {
      const auto key = detail::key_wait_next();
      if (!key) program_end();
      if (act(*key)) break;
      show_cursor();
    }
    detail::screen_set_edit_cursor(EditCursor::none);
    detail::screen_move_cursor(place(position_));
    detail::screen_line_end();
    return text_;
  }

 private:
  // Where the character at `index` stands: the text runs on from the origin like printed
  // text. From the last row, which never scrolls, it goes on at the bottom of the viewport,
  // which scrolls under it.
  pc::Position place(std::size_t index) const {
    const int linear = origin_.column - 1 + static_cast<int>(index);
    const int row = linear / pc::kColumns, column = linear % pc::kColumns + 1;
    if (origin_.row == detail::kLastRow && row > 0) return {detail::kViewportBottom - wrapped_ + row, column};
    return {origin_.row + row, column};
  }

  // Scrolls the viewport until the place of `index` lies on it.
  void make_room(std::size_t index) {
    if (origin_.row == detail::kLastRow) {
      const int rows = (origin_.column - 1 + static_cast<int>(index)) / pc::kColumns;
      for (; wrapped_ < rows; ++wrapped_) detail::screen_scroll_viewport();
      return;
    }
    while (place(index).row > detail::kViewportBottom) {
      detail::screen_scroll_viewport();
      --origin_.row;
    }
  }

  void show_cursor() {
    make_room(position_);
    detail::screen_move_cursor(place(position_));
    detail::screen_set_edit_cursor(insert_ ? EditCursor::insert : EditCursor::overwrite);
  }

  // Writes again what changed since the last time and blanks what was removed at the end.
  void show_changes() {
    std::size_t from = 0;
    while (from < text_.size() && from < shown_.size() && text_[from] == shown_[from]) ++from;
    const std::size_t to = std::max(text_.size(), shown_.size());
    if (to > from) make_room(to - 1);
    for (std::size_t i = from; i < to; ++i) {
      const pc::Position p = place(i);
      if (p.row < detail::kViewportTop) continue;  // scrolled off the top
      detail::screen_put(p, i < text_.size() ? static_cast<std::uint8_t>(text_[i]) : ' ');
    }
    shown_ = text_;
  }

  static void refuse() { pc::beep(); }

  // Stores characters at the position, inserting or overwriting; refused when the text
  // would grow beyond its longest.
  void store(std::string_view chars) {
    const std::size_t length =
        insert_ ? text_.size() + chars.size() : std::max(text_.size(), position_ + chars.size());
    if (length > kLongestLine) return refuse();
    if (insert_) {
      text_.insert(position_, chars);
    } else {
      text_.replace(position_, std::min(chars.size(), text_.size() - position_), chars);
    }
    position_ += chars.size();
    show_changes();
  }

  void erase_at(std::size_t index) {
    if (index >= text_.size()) return;
    text_.erase(index, 1);
    show_changes();
  }

  void word_left() {
    while (position_ > 0 && !is_word_character(text_[position_ - 1])) --position_;
    while (position_ > 0 && is_word_character(text_[position_ - 1])) --position_;
  }

  void word_right() {
    while (position_ < text_.size() && is_word_character(text_[position_])) ++position_;
    while (position_ < text_.size() && !is_word_character(text_[position_])) ++position_;
  }

  void right() {
    if (position_ < text_.size()) {
      ++position_;
    } else {
      store(" ");
    }
  }

  [[noreturn]] void interrupt() {
    pc::discard_type_ahead();
    detail::screen_set_edit_cursor(EditCursor::none);
    detail::screen_move_cursor(place(position_));
    detail::screen_write("*Unterbrochen*"_cp437);
    detail::program_break();
  }

  // Acts on one key; true when it ends the edit.
  bool act(const pc::Key& key) {
    if (!pc::input_is_terminal()) {
      const bool line_feed_after_cr = key.code == '\n' && line_ended_by_cr && text_.empty();
      line_ended_by_cr = false;
      if (line_feed_after_cr) return false;
      if (key.code == '\r') line_ended_by_cr = true;
      if (key.code == '\n') return true;
    }
    if (detail::typed_control_character(key)) {
      store(std::string(1, static_cast<char>(key.code)));
      return false;
    }
    return key.code == 0 ? act_extended(key.scan) : act_character(key.code);
  }

  bool act_extended(std::uint8_t scan) {
    using namespace pc::scan;
    switch (scan) {
      case kBreak: interrupt();
      case kLeft: move_left(); break;
      case kRight: insert_ = false, right(); break;
      case kCtrlLeft: insert_ = false, word_left(); break;
      case kCtrlRight: insert_ = false, word_right(); break;
      case kHome: insert_ = false, position_ = 0; break;
      case kEnd: insert_ = false, position_ = text_.size(); break;
      case kDel: erase_at(position_); break;
      case kCtrlEnd: kill_to_end(); break;
      case kIns: insert_ = !insert_; break;
      case kF11:
      case kF12: break;
      default:
        if (scan < kF1 || scan > kF10) refuse();
        break;
    }
    return false;
  }

  void move_left() {
    insert_ = false;
    if (position_ > 0) --position_;
  }

  void kill_to_end() {
    insert_ = false;
    text_.erase(position_);
    show_changes();
  }

  bool act_character(std::uint8_t c) {
    using pc::code::ctrl;
    switch (c) {
      case ctrl('C'): interrupt();
      case ctrl(']'): move_left(); break;
      case ctrl('\\'): insert_ = false, right(); break;
      case ctrl('B'): insert_ = false, word_left(); break;
      case ctrl('F'): insert_ = false, word_right(); break;
      case ctrl('K'): insert_ = false, position_ = 0; break;
      case ctrl('N'): insert_ = false, position_ = text_.size(); break;
      case pc::code::kBackspace:  // and Ctrl+H: at the start of the line it takes the character there
        if (position_ > 0) --position_;
        erase_at(position_);
        break;
      case ctrl('E'): kill_to_end(); break;
      case pc::code::kEsc:
      case ctrl('U'):
        insert_ = false;
        position_ = 0;
        text_.clear();
        show_changes();
        break;
      case pc::code::kTab: store(std::string(8 - position_ % 8, ' ')); break;  // and Ctrl+I
      case ctrl('R'): insert_ = !insert_; break;
      case ctrl('T'): detail::screen_toggle_key_line(); break;
      case pc::code::kEnter: return true;                // and Ctrl+M
      case pc::code::kLineFeed: insert_ = false; break;  // Ctrl+Enter, Ctrl+J
      case pc::code::kDropped: break;
      case ctrl('A'):
      case ctrl('D'):
      case ctrl('O'):
      case ctrl('P'):
      case ctrl('Q'):
      case ctrl('S'):
      case ctrl('V'):
      case ctrl('W'):
      case ctrl('X'):
      case ctrl('Y'):
      case ctrl('Z'): store(std::string(1, static_cast<char>(c))); break;
      default:
        if (c >= ' ') {
          store(std::string(1, static_cast<char>(c)));
        } else {
          refuse();
        }
        break;
    }
    return false;
  }

  pc::Position origin_;
  int wrapped_ = 0;  // rows of the viewport that a text begun on the last row took
  std::string text_;
  std::string shown_;
  std::size_t position_ = 0;
  bool insert_ = false;
};

}  // namespace

Text key_read_line(const Text& prompt) {
  OperationEntry entry{__builtin_return_address(0)};
  detail::screen_begin();
  for (;;) {
    detail::screen_write(prompt.bytes());
    detail::screen_write("? ");
    // The line starts where the next printed character would stand.
    if (detail::screen_cursor().column > pc::kColumns) detail::screen_line_end();
    LineEditor editor{detail::screen_cursor()};
    const std::string line = editor.edit();
    if (const auto item = detail::line_item(line)) return Text{*item};
    detail::screen_line_end();
    detail::screen_write("Korrigieren Sie die Eingabe"_cp437);
    detail::screen_line_end();
  }
}

}  // namespace console
