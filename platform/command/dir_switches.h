// DIR's switches, as DOS users know them: /S subfolders, /B bare names, /W wide, /P a
// pause after each screenful, /L lower case, /-C no thousands separators, /A and
// /A:attributes, /O and its sort letters. A letter may carry "-" to switch it off
// (/-W); several switches may touch ("/S/B"); letters in either case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/command/dir_folder.h"
#include "platform/command/dir_order.h"

namespace command {

struct DirOptions {
  bool subfolders = false;  // /S
  bool bare = false;        // /B
  bool wide = false;        // /W
  bool pause = false;       // /P
  bool lower_case = false;  // /L
  bool separators = true;   // /-C turns them off
  AttributeFilter attributes;
  bool sorted = false;  // /O given
  std::vector<SortKey> order;
};

enum class SwitchVerdict { taken, invalid_switch, invalid_parameter };

// Takes one word that begins with "/" into `options`. On a word it refuses, `bad` is
// what DOS's message names: the switch without its "/" (invalid_switch), or the
// letter after /A or /O that is none of theirs (invalid_parameter). `options` may then
// be changed in part.
SwitchVerdict read_switches(std::string_view word, DirOptions& options, std::string& bad);

}  // namespace command
