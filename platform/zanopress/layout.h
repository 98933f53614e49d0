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
// and are dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

  bool large() const { return large_from < text.size(); }
  int rows() const { return large() ? 2 : 1; }
  // The columns that the text takes.
  int width() const { return static_cast<int>(large_from + 2 * (text.size() - large_from)); }
};

struct Page {
  std::vector<Line> lines;
};

// Lays a job out. There is always at least one page, even for an empty job.
std::vector<Page> lay_out(std::string_view job, const PrintTime& when);

}  // namespace zanopress
