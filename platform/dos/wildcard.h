// DOS's wildcards in names, as its find-first and its REN and COPY read them.
//
// A name has two parts, the name and the extension after its last dot (a leading dot, as
// in ".profile", belongs to the name). A pattern is read part by part, without regard to
// case: "?" is any one character, or none where the part has ended, so "A?.TXT" matches
// A.TXT and "?????.*" matches C; "*" takes the rest of its part, and what follows it in
// that part counts for nothing ("A*B.TXT" is "A*.TXT"). A pattern without an extension
// matches only names without one ("TEXT?" does not match TEXT1.TMP), unless its name part
// holds "*": then any extension matches too, so that "*" is "*.*" and "A*" is "A*.*".
// "X." names X only when it has no extension.
#pragma once

#include <string>
#include <string_view>

namespace dos {

// Whether a CP437 name matches a pattern.
bool matches(std::string_view pattern, std::string_view name);

// The new name that a pattern gives an old one, as REN and COPY map names: each "?" of the
// pattern takes the character of the old name's part at its place (none where that part
// has ended), "*" the rest of that part, and other characters stand for themselves.
// "*.BAK" makes "brief.txt" "brief.BAK"; "*." drops the extension.
std::string map_name(std::string_view pattern, std::string_view name);

}  // namespace dos
