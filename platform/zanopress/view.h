// zanview's screen, on the terminal's height (pc::rows(), at least kLeastRows): the rows
// above the last show as many rows of one page as it prints (80 columns, margin included),
// the last row the status line with the file name, "Seite n von m" and the keys. Until the
// pages are all counted, the status says "Seite n" alone.
//
// A page has more rows than the screen, so the view moves over it: Up and Down by one
// row, PgUp and PgDn by a screenful, going on into the previous or next page at the
// page's ends; Left and Right (and Ctrl+PgUp, Ctrl+PgDn) to the top of the previous or
// next page; Home to the first page, End to the job's last line; Esc and q leave, as in
// the host's pagers. Large text stands in bright yellow, each character followed by a
// blank, as it takes two columns and two rows on paper.
#pragma once

#include <string>

#include "platform/pc/keyboard.h"
#include "platform/zanopress/job_pages.h"

namespace zanopress {

// The lowest terminal it lays itself out on: that of most terminals' default size.
inline constexpr int kLeastRows = 24;
inline constexpr std::uint8_t kPaperAttr = 0x17;   // light grey on blue
inline constexpr std::uint8_t kLargeAttr = 0x1E;   // yellow on blue
inline constexpr std::uint8_t kStatusAttr = 0x70;  // black on light grey

class View {
 public:
  // `file_name` is CP437. Only the page on the screen is held; the others are laid out
  // again from `pages` when they come up.
  View(JobPages& pages, std::string file_name);

  // Acts on a key; false when the key ends the view.
  bool handle(pc::Key key);
  // Draws the whole screen into the screen buffer.
  void draw() const;

  int page() const { return page_; }  // 0-based
  int top() const { return top_; }    // the page row in screen row 1, 0-based

 private:
  // The page rows on the screen, and the highest top that still fills them.
  static int view_rows();
  static int last_top();
  void down();
  void up();
  void page_down();
  void page_up();
  void go_to(int page);
  void go_to_end();
  void show(int page);

  JobPages& pages_;
  Page shown_;
  std::string file_name_;
  int page_ = 0;
  int top_ = 0;
};

}  // namespace zanopress
