// Fuzz target of the command line: the parser, the splitting of switches that touch a name,
// the resolution of every word as a DOS path and the wildcard matcher over the words. The
// input is one command line in CP437. Whatever it holds, the parse keeps each word's bytes
// and their quoting together, a pipe joins only commands with a name, the switches taken
// apart give back the words they came from, a resolved path is a clean full path, and a
// name without wildcards matches itself and survives a mapping through "*.*".
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/command/internal_commands.h"
#include "platform/command/names.h"
#include "platform/command/parser.h"
#include "platform/dos/path.h"
#include "platform/dos/wildcard.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

bool splits_name(std::string_view upper_name) {
  return command::find_internal(upper_name) != nullptr;
}

void check_path(const std::string& name) {
  const dos::Result<dos::Path> resolved = dos::resolve(name);
  if (!resolved) return;
  const dos::Path& path = *resolved;
  check(path.dos.size() >= 3 && path.dos[0] == path.drive && path.dos.substr(1, 2) == ":\\");
  check(path.dos.find('/') == std::string::npos && path.dos.find("\\\\") == std::string::npos);
  check(path.dos.find("\\.\\") == std::string::npos && !path.dos.ends_with("\\.") &&
        !path.dos.ends_with("\\.."));
  check(path.dos.find("\\..\\") == std::string::npos);
  check(path.dos.size() == 3 || path.dos.back() != '\\');
  check(!path.host.empty() && path.host.front() == '/' && path.host.size() < PATH_MAX);
}

void check_name(const std::string& name, const std::string& other) {
  check(dos::map_name(name, other).size() <= name.size() + other.size());
  dos::matches(name, other);
  if (name.empty() || dos::has_wildcards(name) || name.back() == '.') return;
  check(dos::matches(name, name) && dos::matches("*", name) && dos::matches("*.*", name));
  check(dos::map_name("*.*", name) == name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  command::Line parsed;
  if (!command::parse_line(line, splits_name, parsed)) return 0;
  for (const command::Simple& simple : parsed.pipeline) {
    check(parsed.pipeline.size() == 1 || !simple.words.empty());
    check(simple.tail.size() <= line.size());
    check(simple.tail.empty() || (simple.tail.front() != ' ' && simple.tail.front() != '\t'));
    std::string words;
    for (const command::Word& word : simple.words) {
      check(word.quoted.size() == word.text.size());
      check(word.has_quotes || word.quoted.find('\1') == std::string::npos);
      words += word.text;
    }
    for (const command::Redirection& r : simple.redirections) check(r.handle >= 0 && r.handle <= 9);

    const command::Simple apart = command::switches_apart(simple);
    check(apart.words.size() >= simple.words.size());
    std::string joined;
    for (const command::Word& word : apart.words) {
      check(word.quoted.size() == word.text.size());
      joined += word.text;
    }
    check(joined == words);

    for (std::size_t i = 0; i < simple.words.size(); ++i) {
      check_path(simple.words[i].text);
      check_name(simple.words[i].text, simple.words[(i + 1) % simple.words.size()].text);
    }
    for (const command::Redirection& r : simple.redirections) check_path(r.target);
  }
  return 0;
}
