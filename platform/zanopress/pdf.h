// zanprint's pages as PDF, drawn with cairo: on A4 portrait, DejaVu Sans Mono (it has a glyph
// for every CP437 character), 10 pt type on a 12 pt line pitch, so that the 80 columns
// are 170 mm wide with 20 mm left and right and the 60 rows take 254 mm from 15 mm below
// the top edge. Large text is the bold face at 20 pt: two columns and two rows for each
// character. Below the rows stands the footer: a thin rule, the job's file name on the
// left and "Seite n von m" on the right.
//
// The text is drawn from the font with its Unicode meaning attached, so that it can be
// searched and copied out of the PDF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/cups/paper.h"
#include "platform/zanopress/layout.h"

namespace zanopress {

// Renders all pages on sheets of `paper`. `file_name` (CP437) goes into every footer, `title` (UTF-8) into
// the document's title. On failure returns false and sets `message` (one German line, CP437).
bool render_pdf(const std::vector<Page>& pages, const cups::Paper& paper, std::string_view file_name,
                const std::string& title, std::string& pdf, std::string& message);

// cairo and fontconfig keep their font caches for the life of the process. Releasing them
// before the end lets a leak checker tell real leaks from those; no cairo drawing may
// follow.
void release_font_caches();

}  // namespace zanopress
