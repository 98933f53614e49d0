// DIR's output: the listing goes to standard output in blocks as it is formatted, never
// built whole, so that a listing of a million entries needs no more than one block
// beyond its entries. With /P on a terminal (standard input and output both), it stops
// after each screenful with "Weiter mit beliebiger Taste" until a key is pressed;
// redirected, it never waits.
#pragma once

#include <cstddef>
#include <string>

namespace command {

class ListingOutput {
 public:
  explicit ListingOutput(bool pause);
  ~ListingOutput();
  ListingOutput(const ListingOutput&) = delete;
  ListingOutput& operator=(const ListingOutput&) = delete;

  // Where the listing's lines are appended.
  std::string& text() { return text_; }
  // A point between lines where what is appended so far may go out: a full block, or,
  // while pausing, each screenful and its pause.
  void commit();
  // Writes what is left. False when the output took no more (a full disk, a closed pipe)
  // or a pause ended without a key (Ctrl+C, the end of the input); the listing stops.
  bool finish();
  bool stopped() const { return stopped_; }
  // Whether the output took no more: then the listing ends with a full disk's message.
  bool write_failed() const { return failed_; }

 private:
  bool write(std::size_t size);

  std::string text_;
  std::size_t page_ = 0;   // lines per screenful, 0 without pauses
  std::size_t lines_ = 0;  // lines written since the last pause
  bool stopped_ = false;
  bool failed_ = false;
};

}  // namespace command
