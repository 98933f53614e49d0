// The command line: words, redirections and pipes, as the interpreter reads them.
//
// Words are separated by blanks and tabs. A double quote starts a quoted run that ends
// at the next double quote; inside it blanks, tabs, < > | and / are plain characters and
// "" stands for one literal quote. The quotes themselves are not part of the word, and a
// word with a quoted run is never a switch. Outside quotes: > creates or replaces, >>
// appends, < reads, a digit right before > (at the start of a word) names the handle,
// | pipes into the next command, and a word that begins with / is a switch. %NAME% is
// not expanded, as DOS does not outside batch files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace command {

struct Word {
  std::string text;         // CP437, quotes removed
  std::string quoted;       // one byte per byte of text: 1 where it stood inside quotes
  bool has_quotes = false;  // a quoted run was part of it (also an empty one: "")
  bool is_switch() const { return !text.empty() && text[0] == '/' && !has_quotes; }
  bool plain_at(std::size_t i) const { return quoted[i] == 0; }
};

struct Redirection {
  enum class Kind { read, write, append };
  int handle;  // 0 for <, 1 unless a digit names another for > and >>
  Kind kind;
  std::string target;  // the DOS name, quotes removed
};

// One command of a pipeline.
struct Simple {
  std::vector<Word> words;
  std::vector<Redirection> redirections;
  // The text after the command's name as typed, redirections cut out, without the blanks
  // before it and at the end of the line (those before a redirection or a pipe stay): what
  // ECHO and SET take as it stands.
  std::string tail;
  // The command's name touched what follows it ("cd..", "echo.", "dir/o"): the rest is
  // the next word, and the tail begins with it.
  bool name_touched = false;
};

struct Line {
  std::vector<Simple> pipeline;  // empty for an empty line
};

// Parses a CP437 command line. `splits_name` tells which names of internal commands end
// a first word at ".", "\" or "/" (as "cd.." is CD ".."). False on a syntax error: a
// redirection without a target, a pipe with no command on one side.
bool parse_line(std::string_view line, bool (*splits_name)(std::string_view upper_name), Line& out);

}  // namespace command
