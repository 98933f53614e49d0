// The print system's layout: a print job (CP437 text with directives between two "~")
// laid out into pages of lines. zanview and zanprint both use it, so the preview shows
// exactly what prints.
//
// The job:
// - "$OEM" as the whole first line says that the text is CP437 (OEM); it is not printed.
//   Jobs without it are read as CP437 too.
// - Lines end in CR LF, CR or LF. A Ctrl-Z ends the text. A form feed starts a new page.
//   A tab moves on to the next multiple of 8 columns of the line's text.
// - Directives: "~~" prints one "~"; "~>NNN~" sets the left margin to NNN columns (at most
//   kMaxMargin) for the lines that follow; "~G~" prints the rest of its line large and
//   bold; "~C~" starts centring the lines that follow and "~EC~" ends it; "~D~" is the
//   date (TT.MM.JJJJ) and "~Z~" the time (HH:MM) of printing. Letters may be either case.
// - Anything else between two "~", and a "~" without a closing one, is printed as it
//   stands, so that nothing of the text is lost.
// - The margin and the centring that apply to a line are those in force at its first
//   printed character: "~C~Titel" is centred, and so is "Titel~EC~". A line that holds
//   nothing but directives prints nothing; an empty line prints as an empty line.
//
// The page: A4 in a monospaced font, kColumns columns (margin included) and
// kRowsPerPage rows. A large character is twice as wide and twice as tall as a normal
// one, so a line with large text takes two rows. Centring centres the text (without its
// leading and trailing blanks) between the margin and the right edge. A line too wide
// for the room right of the margin goes on in the next row; trailing blanks print nothing
// and are dropped. A line with large text breaks where a word ends: at its last blank, or
// after its last "\" or "/", that still fits (the blanks at the break are dropped), so that
// a heading such as "Inhalt des Verzeichnisses  C:\usr\bin" never splits a name; only a
// single word longer than the row is cut at the edge.
//
// The job's heading is the text of the first line with large text on page 1, without its
// directives and with each run of blanks as one (at most kMaxHeading bytes of it): the
// print's title.
//
// The layout is a stream: lines go to a sink as they are laid out, and the layout can go
// on from any source line's start given the state it had there, so that a tool keeps no
// more of a job than one line at a time, and of a line longer than a reader's piece no more
// than a piece and a row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zanopress/job_reader.h"

namespace zanopress {

inline constexpr int kColumns = 80;
inline constexpr int kRowsPerPage = 60;
inline constexpr int kMaxMargin = 70;

// The moment of printing as the directives show it: "23.12.2026" and "08:35".
struct PrintTime {
  std::string date;
  std::string time;
};

struct Line {
  int row = 0;       // the first row it takes on its page, 0-based
  int column = 0;    // where its text starts, 0-based (margin and centring)
  std::string text;  // CP437 bytes
  // Characters from here on are large and bold (twice as wide); text.size() when none is.
  std::size_t large_from = 0;
  // On the first row of a source line with large text: that line's heading text (all
  // its rows, CP437); empty on every other row.
  std::string heading;

  bool large() const { return large_from < text.size(); }
  int rows() const { return large() ? 2 : 1; }
  // The columns that the text takes.
  int width() const { return static_cast<int>(large_from + 2 * (text.size() - large_from)); }
};

struct Page {
  std::vector<Line> lines;
};

// Where the layout stands before a source line: enough to go on from there.
struct LayoutState {
  int page = 0;  // 0-based, the page being filled
  int row = 0;   // its next free row
  int margin = 0;
  bool centring = false;
  friend bool operator==(const LayoutState&, const LayoutState&) = default;
};

// Where a page's first line comes from: the source line that places it (its byte offset
// in the job) and the layout's state before that line.
struct PageStart {
  std::uint64_t offset = 0;
  LayoutState state;
};

class LineSink {
 public:
  // Takes the laid-out lines in order of pages and rows. Returns false when it needs no
  // more, to stop the layout early.
  virtual bool place(int page, const Line& line) = 0;

 protected:
  ~LineSink() = default;
};

// A heading's text is kept to this many bytes (the title of a job, an entry of an outline).
inline constexpr std::size_t kMaxHeading = 4096;

class Layouter {
 public:
  Layouter(const PrintTime& when, LineSink& sink, LayoutState from = {});

  // Lays out the source line that `reader` gives next; false at the end of the job or at a
  // read error. A line longer than the reader's piece is read piece by piece (twice where
  // a text line in it goes on beyond its piece), so that no line is ever held whole.
  bool next_line(JobReader& reader);

  // One line of the job's text without its line end; a form feed in it ends the page.
  // `offset` is where it begins in the job: the first line is "$OEM" only at offset 0.
  void source_line(std::string_view line, std::uint64_t offset);
  // Whether the sink wants no more lines.
  bool stopped() const { return stopped_; }
  // The pages so far: at least one.
  int pages() const { return state_.page + 1; }
  // The heading found so far (CP437), empty when page 1 has no large line.
  const std::string& heading() const { return heading_; }
  // Where each page starts, collected from now on into `starts` (one entry a page).
  void record_page_starts(std::deque<PageStart>* starts) { starts_ = starts; }

 private:
  class Rows;
  void long_line(JobReader& reader, std::string_view piece, std::uint64_t offset);
  void text_line(std::string_view s);
  void place(Line line);
  void page_break();
  void new_page();

  const PrintTime& when_;
  LineSink& sink_;
  LayoutState state_;
  PageStart current_;  // the source line being laid out
  std::deque<PageStart>* starts_ = nullptr;
  std::string heading_;
  bool stopped_ = false;
};

// The text of a heading as its title shows it: each run of blanks as one, none at the ends.
std::string heading_text(std::string_view text);

// Lays a whole job held in memory out, read in pieces of `piece` bytes at most. There is
// always at least one page.
std::vector<Page> lay_out(std::string_view job, const PrintTime& when, std::size_t piece = kLinePiece);

}  // namespace zanopress
