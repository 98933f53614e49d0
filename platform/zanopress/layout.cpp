#include "platform/zanopress/layout.h"

#include <algorithm>

#include "platform/zanopress/job_reader.h"

namespace zanopress {
namespace {

constexpr char kFormFeed = 0x0C;
constexpr int kTabWidth = 8;

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// "~>NNN~": one to three digits.
bool parse_margin(std::string_view content, int& margin) {
  if (content.size() < 2 || content.size() > 4 || content[0] != '>') return false;
  int value = 0;
  for (char c : content.substr(1)) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  margin = std::min(value, kMaxMargin);
  return true;
}

bool is_break_after(char c) {
  return c == '\\' || c == '/';
}

// Where a large line's row ends when the row holds `text` from `start` only up to `fit`
// (exclusive): at the last blank, or after the last "\\" or "/", at most at `fit`; `fit`
// itself where no word ends before it.
std::size_t word_end(std::string_view text, std::size_t start, std::size_t fit) {
  const std::size_t first =
      std::min(text.find_first_not_of(' ', start), fit);  // a row never holds only blanks
  for (std::size_t b = fit; b > first; --b)
    if (text[b] == ' ' || is_break_after(text[b - 1])) return b;
  return fit;
}

class Collector : public LineSink {
 public:
  bool place(int page, const Line& line) override {
    if (pages.size() <= static_cast<std::size_t>(page)) pages.resize(static_cast<std::size_t>(page) + 1);
    pages[static_cast<std::size_t>(page)].lines.push_back(line);
    return true;
  }
  std::vector<Page> pages;
};

}  // namespace

std::string heading_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

Layouter::Layouter(const PrintTime& when, LineSink& sink, LayoutState from)
    : when_(when), sink_(sink), state_(from) {}

void Layouter::source_line(std::string_view line, std::uint64_t offset) {
  if (offset == 0 && line == "$OEM") return;
  current_ = {offset, state_};
  if (line.find(kFormFeed) == std::string_view::npos) {
    text_line(line);
    return;
  }
  // A form feed ends the page; the pieces around it print as lines when they hold text.
  std::size_t from = 0;
  while (!stopped_) {
    const std::size_t ff = line.find(kFormFeed, from);
    const std::string_view piece = line.substr(from, ff == std::string_view::npos ? ff : ff - from);
    if (!piece.empty()) text_line(piece);
    if (ff == std::string_view::npos) break;
    page_break();
    from = ff + 1;
  }
}

void Layouter::text_line(std::string_view s) {
  std::string text;
  std::size_t large_from = std::string::npos;
  bool printed = false;
  int line_margin = state_.margin;
  bool line_centred = state_.centring;
  const auto mark = [&] {
    if (printed) return;
    printed = true;
    line_margin = state_.margin;
    line_centred = state_.centring;
  };

  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c != '~') {
      mark();
      if (c == '\t')
        text.append(kTabWidth - text.size() % kTabWidth, ' ');
      else
        text += c;
      ++i;
      continue;
    }
    const std::size_t close = s.find('~', i + 1);
    if (close == std::string_view::npos) {  // a lone "~" prints as it stands
      mark();
      text += '~';
      ++i;
      continue;
    }
    const std::string_view content = s.substr(i + 1, close - i - 1);
    const std::string name = upper_ascii(content);
    if (content.empty()) {
      mark();
      text += '~';
    } else if (name == "G") {
      if (large_from == std::string::npos) large_from = text.size();
    } else if (name == "C") {
      state_.centring = true;
    } else if (name == "EC") {
      state_.centring = false;
    } else if (name == "D") {
      mark();
      text += when_.date;
    } else if (name == "Z") {
      mark();
      text += when_.time;
    } else if (!parse_margin(content, state_.margin)) {
      // Not a directive: the "~" prints, and reading goes on right after it, so that the
      // closing "~" may still open a directive of its own.
      mark();
      text += '~';
      ++i;
      continue;
    }
    i = close + 1;
  }

  if (!printed && !s.empty()) return;  // nothing but directives
  large_from = std::min(large_from, text.size());
  emit(std::move(text), large_from, line_margin, line_centred);
}

void Layouter::emit(std::string text, std::size_t large_from, int margin, bool centred) {
  const auto trim_end = text.find_last_not_of(' ');
  text.erase(trim_end == std::string::npos ? 0 : trim_end + 1);
  if (centred) {
    const std::size_t lead = std::min(text.find_first_not_of(' '), text.size());
    text.erase(0, lead);
    large_from = large_from > lead ? large_from - lead : 0;
  }
  large_from = std::min(large_from, text.size());
  const bool large = large_from < text.size();
  std::string heading = large ? heading_text(text) : std::string();
  if (state_.page == 0 && heading_.empty()) heading_ = heading;

  const int room = kColumns - margin;
  std::size_t start = 0;
  do {
    std::size_t end = start;
    int columns = 0;
    while (end < text.size()) {
      const int w = end >= large_from ? 2 : 1;
      if (columns + w > room) break;
      columns += w;
      ++end;
    }
    std::size_t next = end;
    if (large && end < text.size()) {
      end = next = word_end(text, start, end);
      while (end > start && text[end - 1] == ' ') --end;
      while (next < text.size() && text[next] == ' ') ++next;
    }
    Line line;
    line.text = text.substr(start, end - start);
    line.large_from = large_from > start ? std::min(large_from - start, line.text.size()) : 0;
    line.column = centred && !line.text.empty() ? margin + (room - line.width()) / 2 : margin;
    line.heading = std::move(heading);
    place(std::move(line));
    start = next;
  } while (start < text.size() && !stopped_);
}

void Layouter::place(Line line) {
  if (state_.row + line.rows() > kRowsPerPage) new_page();
  line.row = state_.row;
  state_.row += line.rows();
  if (!stopped_ && !sink_.place(state_.page, line)) stopped_ = true;
}

void Layouter::page_break() {
  if (state_.row > 0) new_page();
}

void Layouter::new_page() {
  ++state_.page;
  state_.row = 0;
  if (starts_) starts_->push_back(current_);
}

std::vector<Page> lay_out(std::string_view job, const PrintTime& when) {
  Collector pages;
  Layouter layouter(when, pages);
  JobReader reader(job);
  std::string_view line;
  for (std::uint64_t offset = 0; reader.next(line); offset = reader.offset())
    layouter.source_line(line, offset);
  pages.pages.resize(static_cast<std::size_t>(layouter.pages()));
  return std::move(pages.pages);
}

}  // namespace zanopress
