#include "platform/zanopress/layout.h"

#include <algorithm>
#include <optional>

#include "platform/zanopress/job_reader.h"

namespace zanopress {
namespace {

constexpr char kFormFeed = 0x0C;
// The whole first line of a job that says that its text is CP437.
constexpr std::string_view kOem = "$OEM";
constexpr int kTabWidth = 8;
// A long line's characters go on to its rows in blocks of this size.
constexpr std::size_t kFeedBlock = 1 << 12;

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

// A heading's text as it comes, character by character: each run of blanks as one, none
// at the ends, at most kMaxHeading bytes.
class HeadingFolder {
 public:
  void add(char c) {
    if (text_.size() >= kMaxHeading || (c == ' ' && (text_.empty() || text_.back() == ' '))) return;
    text_ += c;
  }
  std::string done() {
    if (!text_.empty() && text_.back() == ' ') text_.pop_back();
    return std::move(text_);
  }

 private:
  std::string text_;
};

// What is known of a text line's printed characters before its rows are made: the count
// up to its last non-blank (the trailing blanks print nothing), its first non-blank, where
// its large text begins (npos: nowhere) and its heading text.
struct TextFacts {
  std::size_t length = 0;
  std::size_t first = 0;
  std::size_t large_from = std::string::npos;
  std::string heading;

  // The leading blanks that the rows leave out: those of a centred line.
  std::size_t lead(bool centred) const { return centred ? std::min(first, length) : 0; }
};

// Reads a text line's bytes, directive by directive, into the characters that it prints,
// handing each to `sink.put(c)` and the start of its large text to `sink.large()`. The
// longest directive is "~>NNN~": whether a "~" opens one is settled by the five bytes
// after it, so that a long line can be read in pieces.
class LineDecoder {
 public:
  static constexpr std::size_t kLookahead = 5;

  LineDecoder(const PrintTime& when, LayoutState& state)
      : when_(when), state_(state), margin_(state.margin), centred_(state.centring) {}

  // Decodes `s` and gives back how much of it was taken: all of it when `last`, else it
  // may stop before a "~" whose directive could still close in the bytes that follow.
  template <class Sink>
  std::size_t decode(std::string_view s, bool last, Sink& sink) {
    std::size_t i = 0;
    while (i < s.size()) {
      const char c = s[i];
      if (c == '\t') {
        mark();
        put(sink, std::string(kTabWidth - count_ % kTabWidth, ' '));
        ++i;
        continue;
      }
      if (c != '~') {  // a run of plain characters
        mark();
        std::size_t end = i + 1;
        while (end < s.size() && s[end] != '~' && s[end] != '\t') ++end;
        put(sink, s.substr(i, end - i));
        i = end;
        continue;
      }
      const std::string_view ahead = s.substr(i + 1, kLookahead);
      const std::size_t close = ahead.find('~');
      if (close == std::string_view::npos) {
        if (!last && ahead.size() < kLookahead) return i;
        // A lone "~", or one too far from the next to open a directive, prints as it stands.
        mark();
        put(sink, "~");
        ++i;
        continue;
      }
      const std::string_view content = ahead.substr(0, close);
      const std::string name = upper_ascii(content);
      if (content.empty()) {
        mark();
        put(sink, "~");
      } else if (name == "G") {
        if (!large_) sink.large();
        large_ = true;
      } else if (name == "C") {
        state_.centring = true;
      } else if (name == "EC") {
        state_.centring = false;
      } else if (name == "D") {
        mark();
        put(sink, when_.date);
      } else if (name == "Z") {
        mark();
        put(sink, when_.time);
      } else if (!parse_margin(content, state_.margin)) {
        // Not a directive: the "~" prints, and reading goes on right after it, so that the
        // closing "~" may still open a directive of its own.
        mark();
        put(sink, "~");
        ++i;
        continue;
      }
      i += close + 2;
    }
    return s.size();
  }

  // Whether anything printed, and the margin and centring in force at its first character.
  bool printed() const { return printed_; }
  int margin() const { return margin_; }
  bool centred() const { return centred_; }

 private:
  void mark() {
    if (printed_) return;
    printed_ = true;
    margin_ = state_.margin;
    centred_ = state_.centring;
  }
  template <class Sink>
  void put(Sink& sink, std::string_view chars) {
    sink.put(chars);
    count_ += chars.size();
  }

  const PrintTime& when_;
  LayoutState& state_;
  std::size_t count_ = 0;  // the characters printed so far, for the tabs
  bool printed_ = false;
  bool large_ = false;
  int margin_;
  bool centred_;
};

// Takes a text line's characters whole, into a string.
struct TextCollector {
  void put(std::string_view chars) { text += chars; }
  void large() { large_from = text.size(); }
  std::string text;
  std::size_t large_from = std::string::npos;
};

// Learns a long text line's facts as its characters pass, keeping none of them.
struct FactsCollector {
  void put(std::string_view chars) {
    for (char c : chars) {
      if (c != ' ') {
        if (!seen) facts.first = count;
        seen = true;
        facts.length = count + 1;
      }
      heading.add(c);
      ++count;
    }
  }
  void large() { facts.large_from = count; }
  TextFacts facts;
  HeadingFolder heading;
  std::size_t count = 0;
  bool seen = false;
};

// Decodes the text line that begins in `piece` and goes on in the pieces that `reader`
// gives, up to a form feed or the end of its source line. Leaves in `piece` what follows
// the form feed, and gives back whether one came.
template <class Sink>
bool decode_pieces(JobReader& reader, std::string_view& piece, bool& more, LineDecoder& decoder, Sink& sink) {
  std::string held;  // what the decoder has not taken yet: at most a directive's start
  while (true) {
    const std::size_t ff = piece.find(kFormFeed);
    const bool ends = ff != std::string_view::npos || !more;
    held.append(piece.substr(0, ff));
    held.erase(0, decoder.decode(held, ends, sink));
    if (ends) {
      piece = ff == std::string_view::npos ? std::string_view() : piece.substr(ff + 1);
      return ff != std::string_view::npos;
    }
    if (!reader.next(piece, &more)) {  // a read error: the job ends here
      decoder.decode(held, true, sink);
      piece = {};
      more = false;
      return false;
    }
  }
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
  HeadingFolder folder;
  for (char c : text) folder.add(c);
  return folder.done();
}

// Makes a text line's rows as its characters come (the text with its trailing blanks,
// and when centred its leading ones, left out), holding no more of it than a row and the
// character after it: that is all that a row's break looks at.
class Layouter::Rows {
 public:
  Rows(Layouter& layouter, const TextFacts& facts, int margin, bool centred)
      : layouter_(layouter), margin_(margin), centred_(centred), room_(kColumns - margin) {
    const std::size_t lead = facts.lead(centred);
    length_ = facts.length - lead;
    large_from_ = facts.large_from == std::string::npos
                      ? length_
                      : std::min(facts.large_from > lead ? facts.large_from - lead : 0, length_);
    large_ = large_from_ < length_;
    if (large_) heading_ = facts.heading;
    if (layouter_.state_.page == 0 && layouter_.heading_.empty()) layouter_.heading_ = heading_;
  }

  // The next characters of the text (of its `length` in all).
  void take(std::string_view chars) {
    while (!chars.empty() && !layouter_.stopped_) {
      if (skipping_) {  // the blanks at a large line's break
        const std::size_t blanks = std::min(chars.find_first_not_of(' '), chars.size());
        start_ += blanks;
        chars.remove_prefix(blanks);
        if (chars.empty()) return;
        skipping_ = false;
      }
      // A row's worth, and the character after it that says whether a word ends there.
      const std::size_t full = static_cast<std::size_t>(room_) + 2;
      const std::size_t want = full - window_.size();
      window_.append(chars.substr(0, want));
      chars.remove_prefix(std::min(want, chars.size()));
      if (window_.size() == full) row(false);
    }
  }

  // Makes the rest of the rows: at least one, an empty one for an empty text.
  void finish() {
    if (!placed_ || start_ < length_) do
        row(true);
      while (start_ < length_ && !layouter_.stopped_);
  }

 private:
  // The row that begins at start_, from the window that holds the text from there: all
  // of the rest when `last`, else a row's worth and one more.
  void row(bool last) {
    const std::string_view text = window_;
    const std::size_t large_from = large_from_ > start_ ? large_from_ - start_ : 0;
    std::size_t end = 0;
    int columns = 0;
    while (end < text.size()) {
      const int w = end >= large_from ? 2 : 1;
      if (columns + w > room_) break;
      columns += w;
      ++end;
    }
    std::size_t next = end;
    if (large_ && end < text.size()) {
      end = next = word_end(text, 0, end);
      while (end > 0 && text[end - 1] == ' ') --end;
      while (next < text.size() && text[next] == ' ') ++next;
      if (!last && next == text.size()) skipping_ = true;
    }
    Line line;
    line.text = text.substr(0, end);
    line.large_from = std::min(large_from, line.text.size());
    line.column = centred_ && !line.text.empty() ? margin_ + (room_ - line.width()) / 2 : margin_;
    line.heading = std::move(heading_);
    heading_.clear();
    placed_ = true;
    start_ += next;
    window_.erase(0, next);
    layouter_.place(std::move(line));
  }

  Layouter& layouter_;
  int margin_;
  bool centred_;
  int room_;
  std::size_t length_;
  std::size_t large_from_;  // where the large text begins in the text, length_ when nowhere
  bool large_;
  std::string heading_;  // for the first row
  std::string window_;   // the text from start_ on, as far as it has come
  std::size_t start_ = 0;
  bool skipping_ = false;
  bool placed_ = false;
};

Layouter::Layouter(const PrintTime& when, LineSink& sink, LayoutState from)
    : when_(when), sink_(sink), state_(from) {}

void Layouter::source_line(std::string_view line, std::uint64_t offset) {
  if (offset == 0 && line == kOem) return;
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
  LineDecoder decoder(when_, state_);
  TextCollector collected;
  decoder.decode(s, true, collected);
  if (!decoder.printed() && !s.empty()) return;  // nothing but directives
  const std::string& text = collected.text;
  TextFacts facts;
  const std::size_t last = text.find_last_not_of(' ');
  facts.length = last == std::string::npos ? 0 : last + 1;
  facts.first = std::min(text.find_first_not_of(' '), facts.length);
  facts.large_from = collected.large_from;
  if (facts.large_from < facts.length) facts.heading = heading_text(text);
  Rows rows(*this, facts, decoder.margin(), decoder.centred());
  const std::size_t lead = facts.lead(decoder.centred());
  rows.take(std::string_view(text).substr(lead, facts.length - lead));
  rows.finish();
}

bool Layouter::next_line(JobReader& reader) {
  const std::uint64_t offset = reader.offset();
  std::string_view piece;
  bool more = false;
  if (!reader.next(piece, &more)) return false;
  if (more)
    long_line(reader, piece, offset);
  else
    source_line(piece, offset);
  return true;
}

void Layouter::long_line(JobReader& reader, std::string_view piece, std::uint64_t offset) {
  bool more = true;
  if (offset == 0 && kOem.starts_with(piece)) {  // "$OEM" itself, in pieces shorter than it
    std::string first(piece);
    while (more && first.size() <= kOem.size() && reader.next(piece, &more)) first += piece;
    if (!more && first == kOem) return;
    reader.seek(0);
    if (!reader.next(piece, &more)) return;
  }
  current_ = {offset, state_};
  while (!stopped_) {
    const std::size_t ff = piece.find(kFormFeed);
    if (ff != std::string_view::npos || !more) {  // a text line that ends in this piece
      const std::string_view text = piece.substr(0, ff);
      if (!text.empty()) text_line(text);
      if (ff == std::string_view::npos) return;
      page_break();
      piece.remove_prefix(ff + 1);
      continue;
    }
    // A text line that goes on beyond this piece: read for its facts, then again for its rows.
    const std::uint64_t start = reader.offset() - piece.size();
    LayoutState scratch = state_;
    LineDecoder scout(when_, scratch);
    FactsCollector facts;
    bool scout_more = more;
    decode_pieces(reader, piece, scout_more, scout, facts);
    facts.facts.heading = facts.heading.done();
    if (reader.error()) return;
    reader.seek(start);
    if (!reader.next(piece, &more)) return;

    struct Feeder {
      Layouter& layouter;
      const TextFacts& facts;
      const LineDecoder& decoder;
      std::optional<Rows> rows;
      std::string block;  // characters on their way to the rows
      std::size_t count = 0, lead = 0;
      void put(std::string_view chars) {
        if (!rows) {
          rows.emplace(layouter, facts, decoder.margin(), decoder.centred());
          lead = facts.lead(decoder.centred());
        }
        for (char c : chars) {
          const std::size_t at = count++;
          if (at < lead || at >= facts.length) continue;
          block += c;
          if (block.size() >= kFeedBlock) flush();
        }
      }
      void large() {}
      void flush() {
        rows->take(block);
        block.clear();
      }
    };
    LineDecoder decoder(when_, state_);
    Feeder feeder{*this, facts.facts, decoder, {}, {}};
    const bool form_feed = decode_pieces(reader, piece, more, decoder, feeder);
    if (feeder.rows) {
      feeder.flush();
      feeder.rows->finish();
    }
    if (!form_feed) return;
    page_break();
  }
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

std::vector<Page> lay_out(std::string_view job, const PrintTime& when, std::size_t piece) {
  Collector pages;
  Layouter layouter(when, pages);
  JobReader reader(job, piece);
  while (layouter.next_line(reader)) {
  }
  pages.pages.resize(static_cast<std::size_t>(layouter.pages()));
  return std::move(pages.pages);
}

}  // namespace zanopress
