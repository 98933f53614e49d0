// Build tool: turns a UTF-8 text file into a DOS text file, CP437 with CR LF line ends.
// A character that CP437 lacks is an error, so that nothing is silently lost, and so are the
// two whose bytes a DOS text reader acts on instead of showing their pictures: → is 0x1A,
// Ctrl-Z, the end of the text, and ♀ is 0x0C, the form feed.
//   cp437_text IN OUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/cp437/cp437.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: cp437_text IN OUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.eof() && in.fail()) {
    std::cerr << "cp437_text: cannot read " << argv[1] << "\n";
    return 1;
  }
  bool lossy = false;
  const std::string bytes = cp437::from_utf8(utf8, '?', &lossy);
  if (lossy) {
    std::cerr << "cp437_text: " << argv[1] << " holds characters that code page 437 lacks\n";
    return 1;
  }
  for (char c : bytes) {
    if (c == 0x1A || c == 0x0C) {
      std::cerr << "cp437_text: " << argv[1]
                << " holds \u2192 or \u2640, which a DOS text reader takes as Ctrl-Z or form feed\n";
      return 1;
    }
  }
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (char c : bytes) {
    if (c == '\r') continue;
    if (c == '\n') out += '\r';
    out += c;
  }
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  file.close();
  if (!file) {
    std::cerr << "cp437_text: cannot write " << argv[2] << "\n";
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
