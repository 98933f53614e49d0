#include "platform/dos/wildcard.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(Wildcard, MatchesNameAndExtensionApart) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "TEXT1.TMP", true},
      {"*.*", "README", true},  // an extension of "*" takes none as well
      {"*.*", "a.b.c", true},
      {"*.*", "..", true},
      {"*", "README", true},
      {"*", "x.tmp", true},  // "*" is "*.*"
      {"A*", "alpha.doc", true},
      {"*.TMP", "text1.tmp", true},
      {"*.TMP", "text1.tmp.bak", false},  // the extension is what follows the last dot
      {"*.TMP", "tmp", false},
      {"TEXT?.TMP", "text1.tmp", true},
      {"TEXT?.TMP", "text12.tmp", false},
      {"TEXT?.TMP", "text.tmp", true},  // "?" at the end of its part: one character or none
      {"A?.TXT", "A.TXT", true},
      {"?????.*", "C", true},
      {"?????.*", "ABCDEF", false},
      {"A??", "a", true},
      {"A?B.TXT", "AB.TXT", false},  // inside its part "?" needs a character
      {"?A", "a", false},
      {"*.T?", "x.t", true},
      {"*.T?", "x.txt", false},
      {"A*B.TXT", "axyz.txt", true},  // "*" takes the rest of its part; the B counts for nothing
      {"A*B.TXT", "axyz.doc", false},
      {"*2", "text1.tmp", true},
      {"t*1*", "text1.tmp", true},
      {"TEXT?", "text1", true},
      {"TEXT?", "text1.tmp", false},  // no extension, no "*": names without one only
      {"TEXT.*", "text", true},
      {"TEXT.*", "text.x", true},
      {"TEXT.*", "texts", false},
      {"*.", "README", true},
      {"*.", "x.tmp", false},
      {".v*", ".versteckt", true},  // a leading dot belongs to the name
      {"*.versteckt", ".versteckt", false},
      {"", "", true},
      {"a", "", false},
      {"\x81*",
       "\x9a"
       "bung",
       true},  // ü matches Ü
      {"?uro", "?uro", true},
      {"exact", "EXACT", true},
      {"exact", "exakt", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matches(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

TEST(Wildcard, MapsOldNamesOntoANewPattern) {
  const struct {
    const char* pattern;
    const char* name;
    const char* mapped;
  } cases[] = {
      {"*.bak", "brief.txt", "brief.bak"},
      {"*.old", "Alpha.Doc", "Alpha.old"},  // the old name's characters keep their case
      {"*", "brief.txt", "brief.txt"},
      {"*.*", "readme", "readme"},
      {"*.", "brief.txt", "brief"},
      {"x?.txt", "a1.doc", "x1.txt"},
      {"??x.*", "abcdef.txt", "abx.txt"},
      {"????????.?", "ab.cde", "ab.c"},  // "?" past the end of the old part gives nothing
      {"neu*.txt", "alt.doc", "neu.txt"},
      {"a*b.*", "xyz.doc", "ayz.doc"},  // "*" takes the rest; what follows it is dropped
      {"fest.txt", "alt.doc", "fest.txt"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(map_name(c.pattern, c.name), c.mapped) << c.pattern << " <- " << c.name;
}

}  // namespace
}  // namespace dos
