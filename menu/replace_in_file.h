// The escaping of the listing for the print system: a text replaced in every line of a file.
#pragma once

#include "console/text.h"

namespace menu {

// Makes `directory` current, then replaces every `search` in the lines of `file_name` by
// `replacement`, line by line, and leaves the result under the file's own name. An empty
// `search` does nothing at all.
void replace_in_file(const console::Text& directory, const console::Text& file_name,
                     const console::Text& search, const console::Text& replacement);

}  // namespace menu
