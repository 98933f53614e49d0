#include "platform/zanopress/view.h"

#include <algorithm>
#include <limits>

#include "platform/cp437/cp437.h"
#include "platform/pc/scan_codes.h"
#include "platform/pc/screen.h"

namespace zanopress {
namespace {

void put_text(int row, int column, std::string_view text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) <= pc::kColumns; ++i)
    pc::set_cell(row, column + static_cast<int>(i), {static_cast<std::uint8_t>(text[i]), attr});
}

}  // namespace

View::View(JobPages& pages, std::string file_name)
    : pages_(pages), shown_(pages.page(0)), file_name_(std::move(file_name)) {}

void View::show(int page) {
  if (page != page_) shown_ = pages_.page(page);
  page_ = page;
}

int View::view_rows() {
  return pc::rows() - 1;
}

int View::last_top() {
  return std::max(kRowsPerPage - view_rows(), 0);
}

bool View::handle(pc::Key key) {
  using namespace pc::scan;
  top_ = std::min(top_, last_top());  // the terminal may have grown
  // Esc, and Alt+Esc; not "←", the character whose code is Esc's.
  if (key.scan == kEsc && (key.code == pc::code::kEsc || key.code == 0)) return false;
  if (key.code == 'q' || key.code == 'Q') return false;
  if (key.code != 0 && key.code != pc::code::kGreyKey) return true;
  switch (key.scan) {
    case kDown: down(); break;
    case kUp: up(); break;
    case kPgDn: page_down(); break;
    case kPgUp: page_up(); break;
    case kRight:
    case kCtrlPgDn: go_to(page_ + 1); break;
    case kLeft:
    case kCtrlPgUp: go_to(page_ - 1); break;
    case kHome:
    case kCtrlHome: go_to(0); break;
    case kEnd:
    case kCtrlEnd: go_to_end(); break;
    default: break;
  }
  return true;
}

void View::down() {
  if (top_ < last_top()) {
    ++top_;
  } else if (pages_.has_page(page_ + 1)) {
    show(page_ + 1);
    top_ = 0;
  }
}

void View::up() {
  if (top_ > 0) {
    --top_;
  } else if (page_ > 0) {
    show(page_ - 1);
    top_ = last_top();
  }
}

void View::page_down() {
  if (top_ < last_top()) {
    top_ = std::min(top_ + view_rows(), last_top());
  } else if (pages_.has_page(page_ + 1)) {
    show(page_ + 1);
    top_ = 0;
  }
}

void View::page_up() {
  if (top_ > 0) {
    top_ = std::max(top_ - view_rows(), 0);
  } else if (page_ > 0) {
    show(page_ - 1);
    top_ = last_top();
  }
}

void View::go_to(int page) {
  if (page < 0 || !pages_.has_page(page)) return;
  show(page);
  top_ = 0;
}

// The last page, moved so far that the job's last line stands in the view's last row (or
// the page's top, when all of it fits).
void View::go_to_end() {
  pages_.count_on(std::numeric_limits<std::size_t>::max());
  show(pages_.count() - 1);
  int end = 0;
  for (const Line& line : shown_.lines) end = std::max(end, line.row + line.rows());
  top_ = std::clamp(end - view_rows(), 0, last_top());
}

void View::draw() const {
  const int rows = view_rows();
  const int status_row = rows + 1;
  const int top = std::min(top_, last_top());
  pc::fill_rows(1, rows, kPaperAttr);
  for (const Line& line : shown_.lines) {
    const int row = line.row - top + 1;
    if (row < 1 || row > rows) continue;
    const std::string_view text = line.text;
    put_text(row, line.column + 1, text.substr(0, line.large_from), kPaperAttr);
    const int large_column = line.column + 1 + static_cast<int>(line.large_from);
    const std::string_view large = text.substr(line.large_from);
    for (std::size_t i = 0; i < large.size(); ++i)
      put_text(row, large_column + 2 * static_cast<int>(i), large.substr(i, 1), kLargeAttr);
  }

  pc::fill_rows(status_row, status_row, kStatusAttr);
  std::string page = std::string("Seite "_cp437) + std::to_string(page_ + 1);
  if (pages_.counted()) page += " von " + std::to_string(pages_.count());
  const std::string keys = "Bild\x18\x19 \x18\x19 \x1b\x1a Pos1 Ende  Esc beendet";
  const int keys_column = pc::kColumns - static_cast<int>(keys.size());
  const int page_column = keys_column - 3 - static_cast<int>(page.size());
  const std::size_t room = static_cast<std::size_t>(std::max(page_column - 4, 0));
  std::string name = file_name_;
  if (name.size() > room) name = "..." + name.substr(name.size() - (room - 3));
  put_text(status_row, 2, name, kStatusAttr);
  put_text(status_row, page_column, page, kStatusAttr);
  put_text(status_row, keys_column, keys, kStatusAttr);
}

}  // namespace zanopress
