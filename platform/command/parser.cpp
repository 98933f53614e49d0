#include "platform/command/parser.h"

#include <cctype>

#include "platform/dos/path.h"

namespace command {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

struct Token {
  enum class Kind { word, redirect, pipe };
  Kind kind = Kind::word;
  Word word;  // the word, or a redirection's target
  Redirection::Kind redirect = Redirection::Kind::write;
  int handle = 1;
  bool has_target = true;
  std::size_t begin = 0, end = 0;  // the bytes it takes in the line
};

class Lexer {
 public:
  explicit Lexer(std::string_view line) : line_(line) {}

  bool next(Token& token) {
    skip_blanks();
    if (at_ == line_.size()) return false;
    token = {};
    token.begin = at_;
    const char c = line_[at_];
    if (c == '|') {
      token.kind = Token::Kind::pipe;
      token.end = ++at_;
      return true;
    }
    const bool handle_digit =
        std::isdigit(static_cast<unsigned char>(c)) && at_ + 1 < line_.size() && line_[at_ + 1] == '>';
    if (c == '<' || c == '>' || handle_digit) {
      token.kind = Token::Kind::redirect;
      if (c == '<') {
        token.handle = 0;
        token.redirect = Redirection::Kind::read;
        ++at_;
      } else {
        if (handle_digit) token.handle = c - '0', ++at_;
        ++at_;
        if (at_ < line_.size() && line_[at_] == '>') token.redirect = Redirection::Kind::append, ++at_;
      }
      skip_blanks();
      token.has_target = read_word(token.word);
      token.end = at_;
      return true;
    }
    read_word(token.word);
    token.end = at_;
    return true;
  }

 private:
  void skip_blanks() {
    while (at_ < line_.size() && is_blank(line_[at_])) ++at_;
  }

  // Reads one word up to a blank or an operator outside quotes; false when nothing was
  // there.
  bool read_word(Word& word) {
    bool any = false;
    while (at_ < line_.size()) {
      const char c = line_[at_];
      if (is_blank(c) || c == '<' || c == '>' || c == '|') break;
      any = true;
      ++at_;
      if (c != '"') {
        word.text += c, word.quoted += '\0';
        continue;
      }
      word.has_quotes = true;
      while (at_ < line_.size()) {
        const char q = line_[at_++];
        if (q != '"') {
          word.text += q, word.quoted += '\1';
        } else if (at_ < line_.size() && line_[at_] == '"') {
          word.text += '"', word.quoted += '\1';  // "" inside quotes: one literal quote
          ++at_;
        } else {
          break;  // the closing quote
        }
      }
    }
    return any;
  }

  std::string_view line_;
  std::size_t at_ = 0;
};

std::string without_leading_blanks(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  return first == std::string_view::npos ? "" : std::string{s.substr(first)};
}

// Splits "cd.." into "cd" and ".." where the name is one that `splits_name` accepts.
// Returns how many bytes of the word the name takes, or 0 when it stays whole.
std::size_t split_point(const Word& word, bool (*splits_name)(std::string_view)) {
  if (word.has_quotes || splits_name == nullptr) return 0;
  const auto at = word.text.find_first_of("./\\");
  if (at == std::string::npos || at == 0) return 0;
  return splits_name(dos::upper_case(std::string_view{word.text}.substr(0, at))) ? at : 0;
}

}  // namespace

bool parse_line(std::string_view line, bool (*splits_name)(std::string_view), Line& out) {
  out = {};
  Lexer lexer{line};
  Token token;
  Simple current;
  std::vector<std::pair<std::size_t, std::size_t>> cut;  // the redirections of this command
  std::size_t tail_begin = 0;
  bool have_name = false;

  auto finish = [&](std::size_t segment_end) {
    if (have_name) {
      std::string tail;
      std::size_t at = tail_begin;
      for (const auto& [begin, end] : cut) {
        if (begin < at) continue;
        tail.append(line.substr(at, begin - at));
        at = end;
      }
      // The blanks at the end of the line go; those before a redirection or a pipe stay,
      // as DOS keeps them: "echo hallo > x" writes "hallo ".
      std::string_view last = segment_end > at ? line.substr(at, segment_end - at) : std::string_view{};
      if (segment_end == line.size()) last = last.substr(0, last.find_last_not_of(" \t") + 1);
      tail.append(last);
      current.tail = without_leading_blanks(tail);
    }
    out.pipeline.push_back(std::move(current));
    current = {};
    cut.clear();
    have_name = false;
  };

  while (lexer.next(token)) {
    switch (token.kind) {
      case Token::Kind::word:
        if (!have_name) {
          have_name = true;
          tail_begin = token.end;
          if (const std::size_t at = split_point(token.word, splits_name); at > 0) {
            Word rest;
            rest.text = token.word.text.substr(at);
            rest.quoted = token.word.quoted.substr(at);
            token.word.text.resize(at);
            token.word.quoted.resize(at);
            current.words.push_back(std::move(token.word));
            current.words.push_back(std::move(rest));
            current.name_touched = true;
            tail_begin = token.begin + at;
            break;
          }
        }
        current.words.push_back(std::move(token.word));
        break;
      case Token::Kind::redirect:
        if (!token.has_target) return false;
        current.redirections.push_back({token.handle, token.redirect, std::move(token.word.text)});
        cut.emplace_back(token.begin, token.end);
        break;
      case Token::Kind::pipe:
        if (current.words.empty()) return false;
        finish(token.begin);
        break;
    }
  }
  if (out.pipeline.empty() && current.words.empty() && current.redirections.empty()) return true;
  if (!out.pipeline.empty() && current.words.empty()) return false;  // a pipe into nothing
  finish(line.size());
  return true;
}

}  // namespace command
