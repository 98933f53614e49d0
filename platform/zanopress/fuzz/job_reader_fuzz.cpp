// Fuzz target of the job reader, where its blocks meet: the bytes are placed so that an edge
// of the reader's block falls among them (a CR there, its LF in the next block, a Ctrl-Z, a
// line longer than a block), and the job is read from a file as zanprint reads it and from
// memory. Whatever comes, both give the lines that the rule of DOS texts gives (ends in
// CR LF, CR or LF, Ctrl-Z ends the text, a last line without its end counts), each at its
// offset, without an error; and a seek back (or on) to any line's offset, as zanview makes
// one for each page it shows, reads on from that very line. A line longer than the reader's
// piece comes in pieces that join to it, also in pieces of a few bytes.
//
// The first four bytes shape the job: two choose where the block's edge falls, one whether
// and how long a line of more than a block is, one where it goes.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/zanopress/job_reader.h"

namespace {

constexpr std::size_t kBlock = 1 << 16;  // the reader's block

using Lines = std::vector<std::pair<std::uint64_t, std::string>>;

void check(bool holds) {
  if (!holds) std::abort();
}

// The lines of a DOS text and their offsets, by the rule.
Lines by_the_rule(std::string_view text) {
  text = text.substr(0, text.find('\x1a'));
  Lines out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) {
      out.emplace_back(at, std::string(text.substr(at)));
      break;
    }
    out.emplace_back(at, std::string(text.substr(at, end - at)));
    at = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return out;
}

// The next whole line: one longer than the reader's piece comes in pieces, joined here.
bool next_whole(zanopress::JobReader& reader, std::string& line) {
  std::string_view piece;
  bool more = false;
  if (!reader.next(piece, &more)) return false;
  line.assign(piece);
  while (more) {
    check(reader.next(piece, &more) && !piece.empty());
    line += piece;
  }
  return true;
}

Lines read_all(zanopress::JobReader& reader) {
  Lines out;
  std::string line;
  for (std::uint64_t offset = reader.offset(); next_whole(reader, line); offset = reader.offset())
    out.emplace_back(offset, line);
  check(reader.error() == 0);
  return out;
}

// Seeks to the lines that `choices` pick, each time reading on a line, once the rest.
void check_seeks(zanopress::JobReader& reader, const Lines& lines, std::string_view choices) {
  if (lines.empty()) return;
  for (std::size_t i = 0; i < std::min<std::size_t>(choices.size(), 8); ++i) {
    const std::size_t pick = static_cast<unsigned char>(choices[i]) % lines.size();
    reader.seek(lines[pick].first);
    if (i == 3) {
      const Lines rest = read_all(reader);
      check(rest.size() == lines.size() - pick && std::equal(rest.begin(), rest.end(), lines.begin() + pick));
      continue;
    }
    std::string line;
    check(next_whole(reader, line));
    check(line == lines[pick].second);
    check(reader.offset() == (pick + 1 < lines.size() ? lines[pick + 1].first : reader.offset()));
  }
}

// A job file as zanprint opens it: a descriptor at its start, which the reader closes.
int job_file(std::string_view text) {
  const int fd = memfd_create("job", MFD_CLOEXEC);
  check(fd >= 0);
  for (std::string_view rest = text; !rest.empty();) {
    const ssize_t n = write(fd, rest.data(), rest.size());
    check(n > 0);
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  check(lseek(fd, 0, SEEK_SET) == 0);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::size_t shift = data[0] | static_cast<std::size_t>(data[1]) << 8;
  std::string piece(reinterpret_cast<const char*>(data + 4), size - 4);
  if (data[2] & 1)
    piece.insert(std::min<std::size_t>(data[3], piece.size()), std::string(kBlock + (data[2] >> 1) * 7, 'L'));
  // Lines of "x" up to where the piece begins, a little before the block's edge.
  const std::size_t before = kBlock - shift % std::min(piece.size() + 1, kBlock - 1);
  std::string job(before, 'x');
  for (std::size_t i = 63; i < before; i += 64) job[i] = '\n';
  job[before - 1] = '\n';
  job += piece;

  const Lines lines = by_the_rule(job);
  zanopress::JobReader in_memory(job);
  check(read_all(in_memory) == lines);
  zanopress::JobReader from_file(job_file(job));
  check(read_all(from_file) == lines);
  // In small pieces, whose edges fall anywhere, the lines are the same.
  zanopress::JobReader in_pieces(job_file(job), 1 + data[3] % 13);
  check(read_all(in_pieces) == lines);
  const std::string_view choices(reinterpret_cast<const char*>(data + 4), size - 4);
  check_seeks(in_memory, lines, choices);
  check_seeks(from_file, lines, choices);
  return 0;
}
