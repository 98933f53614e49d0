#include "platform/zanopress/layout.h"

#include <algorithm>

namespace zanopress {
namespace {

constexpr char kCtrlZ = 0x1A;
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

class Layouter {
 public:
  explicit Layouter(const PrintTime& when) : when_(when) {}

  void page_break() {
    if (row_ > 0) new_page();
  }

  void source_line(std::string_view s) {
    std::string text;
    std::size_t large_from = std::string::npos;
    bool printed = false;
    int line_margin = margin_;
    bool line_centred = centring_;
    const auto mark = [&] {
      if (printed) return;
      printed = true;
      line_margin = margin_;
      line_centred = centring_;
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
        centring_ = true;
      } else if (name == "EC") {
        centring_ = false;
      } else if (name == "D") {
        mark();
        text += when_.date;
      } else if (name == "Z") {
        mark();
        text += when_.time;
      } else if (!parse_margin(content, margin_)) {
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

  std::vector<Page> finish() { return std::move(pages_); }

 private:
  void new_page() {
    pages_.emplace_back();
    row_ = 0;
  }

  void emit(std::string text, std::size_t large_from, int margin, bool centred) {
    const auto trim_end = text.find_last_not_of(' ');
    text.erase(trim_end == std::string::npos ? 0 : trim_end + 1);
    if (centred) {
      const std::size_t lead = std::min(text.find_first_not_of(' '), text.size());
      text.erase(0, lead);
      large_from = large_from > lead ? large_from - lead : 0;
    }
    large_from = std::min(large_from, text.size());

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
      Line line;
      line.text = text.substr(start, end - start);
      line.large_from = large_from > start ? std::min(large_from - start, line.text.size()) : 0;
      line.column = centred && !line.text.empty() ? margin + (room - line.width()) / 2 : margin;
      place(std::move(line));
      start = end;
    } while (start < text.size());
  }

  void place(Line line) {
    if (row_ + line.rows() > kRowsPerPage) new_page();
    line.row = row_;
    row_ += line.rows();
    pages_.back().lines.push_back(std::move(line));
  }

  const PrintTime& when_;
  std::vector<Page> pages_{1};
  int row_ = 0;
  int margin_ = 0;
  bool centring_ = false;
};

}  // namespace

std::vector<Page> lay_out(std::string_view job, const PrintTime& when) {
  job = job.substr(0, job.find(kCtrlZ));
  Layouter layouter(when);
  bool first = true;
  while (!job.empty()) {
    const std::size_t end = std::min(job.find_first_of("\r\n"), job.size());
    const std::string_view line = job.substr(0, end);
    std::size_t next = end;
    if (next < job.size())
      next += (job[next] == '\r' && next + 1 < job.size() && job[next + 1] == '\n') ? 2 : 1;
    job.remove_prefix(next);

    if (first && line == "$OEM") {
      first = false;
      continue;
    }
    first = false;
    if (line.find(kFormFeed) == std::string_view::npos) {
      layouter.source_line(line);
      continue;
    }
    // A form feed ends the page; the pieces around it print as lines when they hold text.
    std::size_t from = 0;
    while (true) {
      const std::size_t ff = line.find(kFormFeed, from);
      const std::string_view piece = line.substr(from, ff == std::string_view::npos ? ff : ff - from);
      if (!piece.empty()) layouter.source_line(piece);
      if (ff == std::string_view::npos) break;
      layouter.page_break();
      from = ff + 1;
    }
  }
  return layouter.finish();
}

}  // namespace zanopress
