// The print job for the listing path: a header of print-system directives (text1.tmp),
// the interpreter's listing of the path (text2.tmp) with every "~" doubled, both joined
// into text3.tmp.

#include "console/channels.h"
#include "console/run_command.h"
#include "console/text.h"
#include "menu/menu.h"

namespace menu {

using console::Text;

Text listing_path;
std::int16_t job_files_built = 0;

namespace {

constexpr int kHeaderChannel = 1;

// The characters with which the interpreter would read a typed path as a redirection, a
// pipe or the end of a quoted run rather than as a name.
bool has_interpreter_syntax(const Text& path) {
  for (const char byte : path.bytes())
    if (byte == '"' || byte == '<' || byte == '>' || byte == '|') return true;
  return false;
}

// The path as the interpreter has to see it for DIR to take all of it as the one name to
// list: a plain path as typed; one that holds interpreter syntax quoted, each " inside
// doubled, so that it can neither redirect the listing nor start a second command.
Text path_for_listing(const Text& path) {
  if (!has_interpreter_syntax(path)) return path;
  const Text quote{"\""_cp437};
  Text quoted = quote;
  Text rest = path;
  for (;;) {
    const int at = console::text_find(1, rest, quote);
    if (at == 0) break;
    quoted = console::text_concat(quoted, console::text_concat(console::text_left(rest, at), quote));
    rest = console::text_mid(rest, at + 1, Text::kMaxLength);
  }
  return console::text_concat(console::text_concat(quoted, rest), quote);
}

}  // namespace

void build_print_job() {
  console::chan_open(Text{"text1.tmp"_cp437}, kHeaderChannel, console::kModeOutput);
  console::chan_print_line(kHeaderChannel, Text{"$OEM"_cp437});
  console::chan_print_line(kHeaderChannel, Text{"~>008~"_cp437});
  console::chan_print_line(kHeaderChannel,
                           console::text_concat(Text{"~G~Inhalt des Verzeichnisses  "_cp437}, listing_path));
  console::chan_print_line(kHeaderChannel, Text{" "_cp437});
  console::chan_print_line(kHeaderChannel, Text{"~C~"_cp437});
  console::chan_print_line(kHeaderChannel, Text{"Ausgedruckt am ~D~ um ~Z~ Uhr"_cp437});
  console::chan_print_line(kHeaderChannel,
                           Text{"unter Verwendung des Zanopress-Systems vom Verlino-Projekt"_cp437});
  console::chan_print_line(kHeaderChannel, Text{" "_cp437});
  console::chan_print_line(kHeaderChannel,
                           Text{"Verlino - Demo für ZANOPRESS, vom Verlino-Projekt, Dezember 2026"_cp437});
  console::chan_print_line(kHeaderChannel, Text{"   verlino@example.org"_cp437});
  console::chan_print_line(kHeaderChannel,
                           Text{"   https://www.example.org - Verzeichnisse drucken leicht gemacht"_cp437});
  console::chan_print_line(kHeaderChannel, Text{"~EC~"_cp437});
  // The header must be complete on disk before the interpreter runs.
  console::chan_close({kHeaderChannel});

  console::run_command(
      console::text_concat(console::text_concat(Text{"dir "_cp437}, path_for_listing(listing_path)),
                           Text{" /O:GNE  > text2.tmp"_cp437}));

  Text directory;
  Text file_name;
  Text search;
  Text replacement;
  console::text_assign(Text{"."_cp437}, directory);
  console::text_assign(Text{"text2.tmp"_cp437}, file_name);
  console::text_assign(Text{"~"_cp437}, search);
  console::text_assign(Text{"~~"_cp437}, replacement);
  replace_in_file(directory, file_name, search, replacement);
  console::text_release(directory);
  console::text_release(file_name);
  console::text_release(search);
  console::text_release(replacement);

  console::run_command(Text{"copy text1.tmp + text2.tmp text3.tmp"_cp437});
  job_files_built = 1;
}

}  // namespace menu
