// Fuzz target of the job layout: the bytes are a print job (directives, line ends,
// Ctrl-Z, form feeds, tabs, large lines). Whatever comes, every laid-out line stands inside
// its page, the lines of a page come in order of rows without overlap, a page laid out
// again from where it starts (as zanview does) is exactly the page of the full layout (as
// zanprint renders it), the job read in small pieces lays out exactly as read whole, and
// the heading is folded text.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/zanopress/job_pages.h"
#include "platform/zanopress/job_reader.h"
#include "platform/zanopress/layout.h"

namespace {

using zanopress::Line;
using zanopress::Page;

void check(bool holds) {
  if (!holds) std::abort();
}

const zanopress::PrintTime kWhen{"24.12.2026", "18:05"};

class Collect : public zanopress::LineSink {
 public:
  bool place(int page, const Line& line) override {
    check(page >= 0 && static_cast<std::size_t>(page) >= pages.size() - 1);
    if (static_cast<std::size_t>(page) >= pages.size()) pages.resize(static_cast<std::size_t>(page) + 1);
    pages[static_cast<std::size_t>(page)].lines.push_back(line);
    return true;
  }
  std::vector<Page> pages{1};
};

bool same(const Line& a, const Line& b) {
  return a.row == b.row && a.column == b.column && a.text == b.text && a.large_from == b.large_from;
}

void check_page(const Page& page) {
  int next_row = 0;
  for (const Line& line : page.lines) {
    check(line.row >= next_row);
    check(line.row + line.rows() <= zanopress::kRowsPerPage);
    check(line.column >= 0 && line.column + line.width() <= zanopress::kColumns);
    check(line.large_from <= line.text.size());
    next_row = line.row + line.rows();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view job(reinterpret_cast<const char*>(data), size);
  zanopress::JobReader reader(job);
  zanopress::JobPages pages(reader, kWhen);
  check(pages.count() >= 1);

  Collect all;
  pages.each_line(all);
  check(all.pages.size() <= static_cast<std::size_t>(pages.count()));
  all.pages.resize(static_cast<std::size_t>(pages.count()));
  for (int p = 0; p < pages.count(); ++p) {
    const Page& whole = all.pages[static_cast<std::size_t>(p)];
    check_page(whole);
    const Page again = pages.page(p);
    check(again.lines.size() == whole.lines.size());
    for (std::size_t i = 0; i < whole.lines.size(); ++i) check(same(again.lines[i], whole.lines[i]));
  }
  // Read in pieces, as a line longer than a piece is, the job lays out the same.
  const std::vector<Page> whole = zanopress::lay_out(job, kWhen);
  check(whole.size() == static_cast<std::size_t>(pages.count()));
  const std::vector<Page> pieces = zanopress::lay_out(job, kWhen, 1 + size % 7);
  check(pieces.size() == whole.size());
  for (std::size_t p = 0; p < whole.size(); ++p) {
    check(pieces[p].lines.size() == whole[p].lines.size());
    for (std::size_t i = 0; i < whole[p].lines.size(); ++i)
      check(same(pieces[p].lines[i], whole[p].lines[i]) &&
            pieces[p].lines[i].heading == whole[p].lines[i].heading);
  }

  const std::string& heading = pages.heading();
  check(heading.empty() || (heading.front() != ' ' && heading.back() != ' '));
  check(heading.find("  ") == std::string::npos);
  return 0;
}
