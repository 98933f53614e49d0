// The print job for the listing path: a header of print-system directives (text1.tmp),
// the interpreter's listing of the path (text2.tmp) with every "~" doubled, both joined
// into text3.tmp.
#include "menu/build_print_job.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "console/channels.h"
#include "console/job_folder.h"
#include "console/run_command.h"
#include "console/text.h"
#include "menu/menu_state.h"
#include "menu/replace_in_file.h"
#include "platform/dir_syntax/dir_switches.h"

namespace menu {

using console::Text;

namespace {

constexpr int kHeaderChannel = 1;

// The characters with which the interpreter would read a typed path as a redirection, a
// pipe or the end of a quoted run rather than as a name; a blank, which would end it;
// and a "/" at its start, which would make it a switch. Such a path is handed over
// quoted.
bool needs_quotes(std::string_view path) {
  if (path.empty()) return false;
  if (path.front() == '/') return true;
  return path.find_first_of(" \t\"<>|") != std::string_view::npos;
}

// Whether a name means a place below the current folder of drive C: it has no root ("\"
// or "/") after its drive, and its drive is C or none. Another drive keeps its own current
// folder.
bool relative_to_start(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') {
    if (!dir_syntax::is_letter_of(name[0], "C")) return false;
    name.remove_prefix(2);
  }
  return name.empty() || (name.front() != '\\' && name.front() != '/');
}

// The name of `name` in the folder that the program was started in: the commands run in the
// job folder, but a path typed without a root means what it meant to the user.
std::string in_start_dir(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  std::string full = console::program_start_dir().bytes();
  if (name.empty()) return full;
  if (full.empty() || full.back() != '\\') full += '\\';
  full += name;
  return full;
}

// The path as the interpreter has to see it for DIR to take all of it as the one name to
// list, and the switches typed after it as switches: DIR's switches at its end stay
// outside; the name before them, without the blanks around it, is made full where it has
// no root (in_start_dir) and quoted where it needs it (needs_quotes), each " in it doubled,
// so that it can neither redirect the listing nor start a second command.
Text path_for_listing(const Text& path) {
  const std::string_view typed = path.bytes();
  std::string_view name = typed;
  for (;;) {
    const std::size_t end = name.find_last_not_of(" \t");
    if (end == std::string_view::npos) break;
    const std::size_t blank = name.find_last_of(" \t", end);
    const std::size_t begin = blank == std::string_view::npos ? 0 : blank + 1;
    if (!dir_syntax::is_switch_word(name.substr(begin, end + 1 - begin))) break;
    name = name.substr(0, begin);
  }
  const std::string_view switches = typed.substr(name.find_last_not_of(" \t") + 1);  // as typed
  name = name.substr(0, name.find_last_not_of(" \t") + 1);
  name.remove_prefix(std::min(name.size(), name.find_first_not_of(" \t")));
  const std::string full = relative_to_start(name) ? in_start_dir(name) : std::string{name};
  if (!needs_quotes(full)) return Text{full + std::string{switches}};
  std::string quoted = "\"";
  for (const char c : full) quoted.append(c == '"' ? 2 : 1, c);
  quoted += '"';
  return Text{quoted + std::string{switches}};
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
