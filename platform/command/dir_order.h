// The order of a DIR listing: the letters of /O applied in the order given, each a key
// that decides only where the keys before it tie; ties left at the end fall back to the
// name, and entries that tie on everything keep the host's order. G directories first,
// N name, E extension, S size, D date and time to the minute that the listing shows;
// "-" before a letter reverses it. Names
// compare without regard to case, accented letters beside their plain ones (Ä with A)
// as the German collating sequence has it.
//
// Each entry's keys are folded once into bytes that compare as the entries do, so that
// sorting a million entries compares short byte strings rather than folding names again
// at every comparison.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/command/dir_folder.h"

namespace command {

struct SortKey {
  char letter;  // G N E S D
  bool reverse;
};

// The letters after /O (the colon already taken off); empty means GN. False for a letter
// that is not a sort letter; `bad` then holds it.
bool parse_order(std::string_view letters, std::vector<SortKey>& out, char& bad);

// The folder's entries in the order of `keys`: their indices.
std::vector<std::uint32_t> listing_order(const Folder& folder, const std::vector<SortKey>& keys);

}  // namespace command
