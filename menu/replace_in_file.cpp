// The escaping of a text file, line by line, through a work file beside it.
#include "menu/replace_in_file.h"

#include "console/channels.h"
#include "console/files.h"
#include "console/text.h"

namespace menu {

using console::Text;

namespace {
// The rest of a text from a position on: the longest count a text can have.
constexpr int kRest = Text::kMaxLength;
}  // namespace

void replace_in_file(const Text& directory, const Text& file_name, const Text& search,
                     const Text& replacement) {
  const int search_length = console::text_length(search);
  const int replacement_length = console::text_length(replacement);
  // An empty search text stands at every position, so the line loop would never end: it
  // is refused before anything is touched, and the file stays as it is.
  if (search_length == 0) return;

  const Text work_file{"replace.tmp"_cp437};
  // Only the input channel is looked up; the work file takes the number after it.
  const int input = console::chan_next_free();
  const int output = input + 1;

  console::file_change_dir(directory);
  console::chan_open(file_name, input, console::kModeInput);
  console::chan_open(work_file, output, console::kModeOutput);

  Text line;
  while (console::chan_at_end(input) == console::kFalse) {
    console::chan_read_line(input, line);
    int start = 1;
    for (;;) {
      const int match = console::text_find(start, line, search);
      if (match == 0) break;
      line = console::text_concat(console::text_concat(console::text_left(line, match - 1), replacement),
                                  console::text_mid(line, match + search_length, kRest));
      // The inserted text is never searched again, so a replacement that holds the
      // search text cannot loop.
      start = match + replacement_length;
      if (console::text_length(line) < start) break;
    }
    console::chan_print_line(output, line);
  }

  // The work file is complete on disk before the original goes.
  console::chan_close({input});
  console::chan_close({output});
  console::file_delete(file_name);
  console::file_rename(work_file, file_name);
  console::text_release(line);
}

}  // namespace menu
