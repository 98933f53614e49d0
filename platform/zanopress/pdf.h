// zanprint's pages as PDF, drawn with cairo: on A4 portrait, DejaVu Sans Mono (it has a glyph
// for every CP437 character), 10 pt type on a 12 pt line pitch, so that the 80 columns
// are 170 mm wide with 20 mm left and right and the 60 rows take 254 mm from 15 mm below
// the top edge. Large text is the bold face at 20 pt: two columns and two rows for each
// character. Below the rows stands the footer: a thin rule, the job's file name on the
// left and "Seite n von m" on the right.
//
// The text is drawn from the font with its Unicode meaning attached, so that it can be
// searched and copied out of the PDF. For a reader the PDF also has an outline, an entry
// for each line with large text (a heading) that leads to it; each web address in the
// text (http:// or https://, up to a blank) is a link to itself; and the document's
// language is German (de-DE).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/cups/paper.h"
#include "platform/zanopress/job_pages.h"
#include "platform/zanopress/result.h"

namespace zanopress {

struct PdfTarget {
  // Takes the PDF's bytes as they are made; a failure (they could not be written) ends the
  // rendering.
  std::function<Result<>(std::string_view)> write;
  // Told of each page (1-based) as it begins.
  std::function<void(int)> page_begun;
};

// Renders the job's pages one by one on sheets of `paper`, as a stream: nothing of a page
// is kept once it is done. `file_name` (CP437) goes into every footer, `title` (UTF-8) into
// the document's title. Fails with the failure of `target` when it refused the bytes, or
// with the line that says why the PDF could not be made.
Result<> render_pdf(JobPages& job, const cups::Paper& paper, std::string_view file_name,
                    const std::string& title, const PdfTarget& target);

// cairo and FreeType keep their fonts for the life of the process. Releasing them before
// the end lets a leak checker tell real leaks from those; no cairo drawing may follow.
void release_font_caches();

}  // namespace zanopress
