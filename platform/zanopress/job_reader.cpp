#include "platform/zanopress/job_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zanopress {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr std::size_t kBlock = 1 << 16;

}  // namespace

JobReader::JobReader(int fd, std::size_t piece) : fd_(fd), piece_(piece) {}

JobReader::JobReader(std::string_view text, std::size_t piece)
    : piece_(piece), data_(text.substr(0, text.find(kCtrlZ))), at_end_(true) {}

JobReader::~JobReader() {
  if (fd_ >= 0) close(fd_);
}

// Reads the next block behind what is at hand; false when nothing more comes.
bool JobReader::fill() {
  if (at_end_ || error_) return false;
  buffer_.erase(0, pos_);
  base_ += pos_;
  pos_ = 0;
  const std::size_t had = buffer_.size();
  buffer_.resize(had + kBlock);
  ssize_t n;
  do n = read(fd_, buffer_.data() + had, kBlock);
  while (n < 0 && errno == EINTR);
  if (n < 0) error_ = errno;
  buffer_.resize(had + static_cast<std::size_t>(n > 0 ? n : 0));
  if (n <= 0) at_end_ = true;
  // The text ends at a Ctrl-Z: what follows it is never looked at.
  if (const void* z = std::memchr(buffer_.data() + had, kCtrlZ, buffer_.size() - had)) {
    buffer_.resize(static_cast<std::size_t>(static_cast<const char*>(z) - buffer_.data()));
    at_end_ = true;
  }
  data_ = buffer_;
  return n > 0;
}

bool JobReader::next(std::string_view& line, bool* more) {
  std::size_t end = pos_;
  bool cut = false;  // a piece of a longer line
  while (true) {
    const std::size_t size = data_.size();
    const char* p = data_.data();
    const std::size_t limit = std::min(size, pos_ + piece_);
    while (end < limit && p[end] != '\r' && p[end] != '\n') ++end;
    if (end == pos_ + piece_ && end < size && p[end] != '\r' && p[end] != '\n') {
      cut = true;
      break;
    }
    // A CR at the end of what is at hand may be followed by its LF in the next block.
    if (end < size && !(p[end] == '\r' && end + 1 == size && !at_end_)) break;
    if (end == size && at_end_) break;
    const std::size_t from = end - pos_;
    fill();
    end = pos_ + from;
  }
  if (more) *more = cut;
  if (error_) return false;
  if (cut) {
    line = data_.substr(pos_, end - pos_);
    pos_ = end;
    return true;
  }
  if (end == pos_ && end == data_.size()) return false;  // nothing after the last line end
  line = data_.substr(pos_, end - pos_);
  if (end < data_.size())
    end += (data_[end] == '\r' && end + 1 < data_.size() && data_[end + 1] == '\n') ? 2 : 1;
  pos_ = end;
  return true;
}

void JobReader::seek(std::uint64_t offset) {
  if (fd_ < 0) {
    pos_ = static_cast<std::size_t>(offset);
    return;
  }
  buffer_.clear();
  data_ = buffer_;
  pos_ = 0;
  base_ = offset;
  at_end_ = false;
  error_ = 0;
  if (lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    error_ = errno;
    at_end_ = true;
  }
}

}  // namespace zanopress
