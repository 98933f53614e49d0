#include "platform/command/dir_output.h"

#include <sys/ioctl.h>

#include <string_view>

#include "platform/command/console_io.h"
#include "platform/host/cp437_handle.h"
#include "platform/host/terminal_lines.h"

namespace command {

namespace {

constexpr std::size_t kBlock = 64 * 1024;

// The rows of the terminal on standard output, 25 where it does not say.
std::size_t terminal_rows() {
  winsize size{};
  if (ioctl(kOutput, TIOCGWINSZ, &size) == 0 && size.ws_row > 1) return size.ws_row;
  return 25;
}

}  // namespace

ListingOutput::ListingOutput(bool pause) {
  if (pause && host::watched_terminal()) page_ = terminal_rows() - 1;
  text_.reserve(kBlock + 1024);
}

ListingOutput::~ListingOutput() = default;

bool ListingOutput::write(std::size_t size) {
  if (size == 0) return true;
  if (!host::write_text(kOutput, std::string_view{text_}.substr(0, size))) failed_ = stopped_ = true;
  text_.erase(0, size);
  return !failed_;
}

void ListingOutput::commit() {
  if (stopped_) {
    text_.clear();
    return;
  }
  if (page_ == 0) {
    if (text_.size() >= kBlock) write(text_.size());
    return;
  }
  // Each complete line counts; when a screenful stands and more follows, it goes out and
  // waits.
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = text_.find('\n', at);
    if (end == std::string::npos) break;
    if (lines_ == page_) {
      if (!write(at)) return;
      at = 0;
      lines_ = 0;
      if (!host::hold_until_key()) {
        stopped_ = true;
        text_.clear();
        return;
      }
      continue;
    }
    ++lines_;
    at = end + 1;
  }
  write(at);
}

bool ListingOutput::finish() {
  commit();
  if (!stopped_) write(text_.size());
  return !stopped_;
}

}  // namespace command
