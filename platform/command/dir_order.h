// The order of a DIR listing: the letters of /O applied in the order given, each a key
// that decides only where the keys before it tie; ties left at the end fall back to the
// name. G directories first, N name, E extension, S size, D date and time to the minute
// that the listing shows; "-" before a letter reverses it. Names compare without regard
// to case, accented letters beside their plain ones (Ä with A) as the German collating
// sequence has it.
#pragma once

#include <string_view>
#include <vector>

#include "platform/dos/listing.h"

namespace command {

struct SortKey {
  char letter;  // G N E S D
  bool reverse;
};

// The letters after /O (the colon already taken off); empty means GN. False for a letter
// that is not a sort letter; `bad` then holds it.
bool parse_order(std::string_view letters, std::vector<SortKey>& out, char& bad);

void sort_entries(std::vector<dos::Entry>& entries, const std::vector<SortKey>& keys);

}  // namespace command
