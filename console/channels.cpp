// The table of file channels: opening, the buffer between a channel and its file (DOS's
// 512-byte sector, in whole blocks where nothing can tell), the line reader, and closing,
// also at the program's end.
#include "console/channels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "console/detail/channels.h"
#include "console/detail/error_numbers.h"
#include "console/detail/file_errors.h"
#include "console/program.h"
#include "console/run_error.h"
#include "console/screen.h"
#include "platform/dos/files.h"
#include "platform/dos/path.h"

namespace console {

namespace {

constexpr int kChannels = 255;
// DOS's buffer between a channel and its file: a sector. When an output channel's buffer
// is written out, and so when a full disk is noticed, follows from it.
constexpr std::size_t kSector = 512;
// What the host reads and writes at a time, where that changes nothing that can be seen.
constexpr std::size_t kBlock = 64 * 1024;
// Room reserved on the disk ahead of the writing, so that whole blocks can be written
// where DOS wrote sectors: with the room there, none of those sectors could have found the
// disk full. Where it cannot be reserved, the channel writes sector by sector, as DOS.
constexpr std::uint64_t kReserve = 1 << 20;
constexpr char kCtrlZ = 26;
constexpr int kEnd = -1;

struct Channel {
  int mode = kModeInput;
  dos::Path path;
  dos::File file;
  std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kBlock);
  std::size_t count = 0;           // valid bytes in the buffer
  std::size_t position = 0;        // input: the next byte to read
  bool at_end = false;             // input: the end of the data has been reached
  std::string line;                // input: the line being read, its storage kept from line to line
  bool cut_due = false;            // output: the file's old content has still to be cut away
  std::size_t capacity = kSector;  // output: when the buffer is written out
  std::uint64_t written = 0;       // output: the bytes written to the file
  std::uint64_t reserved = 0;      // output: the disk's room reserved up to here
  bool by_sector = false;          // output: no room could be reserved
};

std::array<std::unique_ptr<Channel>, kChannels + 1> table;
int selected_output = 0;
bool closing_at_end = false;

Channel* open_channel(int channel) {
  return channel >= 1 && channel <= kChannels ? table[static_cast<std::size_t>(channel)].get() : nullptr;
}

// An open channel of the mode that the operation needs: 52 when it is not open (or the
// number lies outside 1 to 255), `wrong_mode` when it is open in the other mode.
Channel& channel_in_mode(int channel, int mode, ErrorCode wrong_mode) {
  Channel* ch = open_channel(channel);
  if (ch == nullptr) run_error(kBadNameOrNumber);
  if (ch->mode != mode) run_error(wrong_mode);
  return *ch;
}

void raise_refusal(dos::Error e, const Channel& ch) {
  run_error(detail::refusal_error(e, ch.file.is_device()));
}

// How much the buffer takes before its next write-out: a whole block where the disk has
// room reserved for it, else a sector. The first write-out is always a sector, as DOS's:
// it is the one that cuts the file's old content away.
void plan_next_write_out(Channel& ch) {
  ch.capacity = kSector;
  if (ch.by_sector) return;
  if (ch.reserved < ch.written + kBlock) {
    const std::uint64_t from = std::max(ch.reserved, ch.written);
    if (!ch.file.reserve(from, ch.written + kReserve - from)) {
      ch.by_sector = true;
      return;
    }
    ch.reserved = ch.written + kReserve;
  }
  ch.capacity = kBlock;
}

// Writes the buffer to the file, cutting the file's old content first when that is due.
// What DOS does not take is lost: the medium is full, and the program ends with 61.
void write_out(Channel& ch) {
  if (ch.cut_due) {
    ch.cut_due = false;
    if (const dos::Result<> cut = ch.file.truncate(0); !cut) raise_refusal(cut.error(), ch);
  }
  if (ch.count == 0) return;
  const dos::Result<> written = ch.file.write({ch.buffer.get(), ch.count});
  ch.written += ch.count;
  ch.count = 0;
  if (written.error() == dos::Error::disk_full) run_error(kDiskFull);
  if (!written) raise_refusal(written.error(), ch);
  plan_next_write_out(ch);
}

// Fills the buffer from the file when it is used up; false at the end of the file.
bool fill(Channel& ch) {
  if (ch.position < ch.count) return true;
  const dos::Result<std::size_t> got = ch.file.read(ch.buffer.get(), kBlock);
  if (!got) raise_refusal(got.error(), ch);
  ch.position = 0;
  ch.count = *got;
  if (*got == 0) ch.at_end = true;
  return *got != 0;
}

// The next byte of the data without taking it, or kEnd at the end of the file or at a
// Ctrl-Z. The Ctrl-Z stays where it is: nothing after it is ever read.
int peek(Channel& ch) {
  if (ch.at_end || !fill(ch)) return kEnd;
  const char byte = ch.buffer[ch.position];
  if (byte == kCtrlZ) {
    ch.at_end = true;
    return kEnd;
  }
  return static_cast<unsigned char>(byte);
}

// Stores a run of the data in the line, without its NUL bytes (DOS drops them).
void store(std::string& line, const char* run, std::size_t size) {
  try {
    for (const char* nul; (nul = static_cast<const char*>(std::memchr(run, '\0', size))) != nullptr;) {
      const std::size_t before = static_cast<std::size_t>(nul - run);
      if (line.size() + before > static_cast<std::size_t>(Text::kMaxLength)) run_error(kIllegalCall);
      line.append(run, before);
      run += before + 1;
      size -= before + 1;
    }
    if (line.size() + size > static_cast<std::size_t>(Text::kMaxLength)) run_error(kIllegalCall);
    line.append(run, size);
  } catch (const std::bad_alloc&) {
    run_error(kNoRoomForText);
  }
}

// Reads one line into ch.line. A CR ends it, and an LF right after that CR is taken with
// it; a CR right after stored LFs belongs to the line. The line is found run by run: the
// bytes up to the next CR or Ctrl-Z at once.
void read_line(Channel& ch) {
  if (peek(ch) == kEnd) run_error(kInputPastEnd);
  std::string& line = ch.line;
  line.clear();
  while (!ch.at_end && fill(ch)) {
    const char* run = ch.buffer.get() + ch.position;
    const std::size_t available = ch.count - ch.position;
    const char* cr = static_cast<const char*>(std::memchr(run, '\r', available));
    std::size_t size = cr != nullptr ? static_cast<std::size_t>(cr - run) : available;
    const char* z = static_cast<const char*>(std::memchr(run, kCtrlZ, size));
    if (z != nullptr) size = static_cast<std::size_t>(z - run);
    store(line, run, size);
    ch.position += size;
    if (z != nullptr) {
      ch.at_end = true;  // the Ctrl-Z stays where it is
      return;
    }
    if (cr == nullptr) continue;
    ++ch.position;
    if (!line.empty() && line.back() == '\n') {
      store(line, "\r", 1);
      continue;
    }
    if (peek(ch) == '\n') ++ch.position;
    return;
  }
}

// Closes one channel. The entry goes first, so that a channel whose closing fails is
// given up rather than left half closed.
void close_channel(int channel) {
  const std::unique_ptr<Channel> ch = std::move(table[static_cast<std::size_t>(channel)]);
  if (ch->mode == kModeOutput) {
    // The room reserved beyond the end goes back, also when the last write-out fails.
    struct Release {
      Channel& ch;
      ~Release() {
        if (ch.reserved > ch.written) ch.file.release(ch.written, ch.reserved - ch.written);
      }
    } release{*ch};
    write_out(*ch);
  }
  if (const dos::Result<> closed = ch->file.close(); !closed) raise_refusal(closed.error(), *ch);
}

void close_all_at_end() {
  chan_close({});
}

void open_input(const dos::Path& path, Channel& ch) {
  dos::Result<dos::File> file = dos::open_file(path, dos::Access::read, dos::Takes::regular_only);
  switch (const dos::Error e = file.error()) {
    case dos::Error::none: ch.file = std::move(*file); return;
    case dos::Error::path_not_found: run_error(kPathNotFound);
    case dos::Error::access_denied:
    case dos::Error::sharing_violation:
    case dos::Error::lock_violation: run_error(detail::refusal_error(e, false));
    default:
      if (dos::is_critical(e)) run_error(detail::critical_error(e, dos::is_device(path)));
      run_error(kFileNotFound);
  }
}

void open_output(const dos::Path& path, Channel& ch) {
  dos::Result<dos::File> file = dos::open_file(path, dos::Access::write, dos::Takes::regular_only);
  // The old content stays until the first write-out or the close.
  ch.cut_due = bool(file);
  const bool creating = file.error() == dos::Error::file_not_found;
  if (creating) file = dos::create_file(path, dos::Takes::regular_only);
  switch (const dos::Error e = file.error()) {
    case dos::Error::none: ch.file = std::move(*file); return;
    case dos::Error::path_not_found: run_error(kPathNotFound);
    case dos::Error::too_many_open_files: run_error(kTooManyFiles);
    case dos::Error::disk_full:  // no directory entry can be made
      if (creating) run_error(kTooManyFiles);
      [[fallthrough]];
    default: run_error(detail::refusal_error(e, dos::is_device(path)));
  }
}

}  // namespace

namespace detail {

void chan_select_output(int channel) {
  channel_in_mode(channel, kModeOutput, kBadFileMode);
  selected_output = channel;
}

int take_selected_output() {
  return std::exchange(selected_output, 0);
}

void channel_write(int channel, std::string_view bytes) {
  Channel& ch = channel_in_mode(channel, kModeOutput, kBadFileMode);
  while (!bytes.empty()) {
    if (ch.count == ch.capacity) write_out(ch);
    const std::size_t take = std::min(bytes.size(), ch.capacity - ch.count);
    std::memcpy(ch.buffer.get() + ch.count, bytes.data(), take);
    ch.count += take;
    bytes.remove_prefix(take);
  }
}

bool channel_holds(const dos::Path& path) {
  // The same host file under any name, or the very path the channel was opened under
  // (its file may have been removed behind the program's back since).
  for (const auto& ch : table)
    if (ch && (ch->file.is_same_file(path) || ch->path.host == path.host)) return true;
  return false;
}

}  // namespace detail

int chan_next_free() {
  OperationEntry entry{__builtin_return_address(0)};
  int channel = 1;
  while (channel <= kChannels && table[static_cast<std::size_t>(channel)]) ++channel;
  return channel;
}

void chan_open(const Text& name, int channel, int mode) {
  OperationEntry entry{__builtin_return_address(0)};
  if (name.empty()) run_error(kBadNameOrNumber);
  dos::Path path = detail::resolved_name(name, kPathNotFound);
  if (dos::has_wildcards(name.bytes())) run_error(kBadFileName);
  if (channel < 1 || channel > kChannels) run_error(kBadNameOrNumber);
  if (table[static_cast<std::size_t>(channel)]) run_error(kAlreadyOpen);
  if (mode != kModeInput && mode != kModeOutput) run_error(kIllegalCall);
  if (mode == kModeOutput && detail::channel_holds(path)) run_error(kAlreadyOpen);

  auto ch = std::make_unique<Channel>();
  ch->mode = mode;
  if (mode == kModeInput)
    open_input(path, *ch);
  else
    open_output(path, *ch);
  ch->path = std::move(path);
  table[static_cast<std::size_t>(channel)] = std::move(ch);
  // What was printed reaches its file at every end of the program, after an error too.
  if (!closing_at_end) {
    closing_at_end = true;
    program_at_end(close_all_at_end);
  }
}

void chan_print_line(int channel, const Text& text) {
  OperationEntry entry{__builtin_return_address(0)};
  detail::chan_select_output(channel);
  screen_print_line(text);
}

void chan_read_line(int channel, Text& variable) {
  OperationEntry entry{__builtin_return_address(0)};
  Channel& ch = channel_in_mode(channel, kModeInput, kInputPastEnd);
  read_line(ch);
  variable.assign(ch.line);
}

std::int16_t chan_at_end(int channel) {
  OperationEntry entry{__builtin_return_address(0)};
  return peek(channel_in_mode(channel, kModeInput, kBadFileMode)) == kEnd ? kTrue : kFalse;
}

void chan_close(std::initializer_list<int> channels) {
  OperationEntry entry{__builtin_return_address(0)};
  // Every listed channel is closed even when one of them fails; the first failure is
  // raised once all are done, so that no other file loses what was printed to it.
  bool failed = false;
  ErrorCode first_failure = 0;
  auto close = [&](int channel) {
    if (open_channel(channel) == nullptr) return;
    try {
      close_channel(channel);
    } catch (const RunError& e) {
      if (!failed) first_failure = e.code;
      failed = true;
    }
  };
  if (channels.size() == 0) {
    for (int channel = 1; channel <= kChannels; ++channel) close(channel);
  } else {
    for (int channel : channels) close(channel);
  }
  if (failed) run_error(first_failure);
}

}  // namespace console
