// The table of file channels: opening, the 512-byte buffer between a channel and its file,
// the line reader, and closing, also at the program's end.
#include "console/channels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "console/detail/channel_table.h"
#include "console/detail/error_numbers.h"
#include "console/detail/file_errors.h"
#include "console/detail/output_route.h"
#include "console/program.h"
#include "console/run_error.h"
#include "console/screen.h"
#include "platform/dos/files.h"
#include "platform/dos/path.h"

namespace console {

namespace {

constexpr int kChannels = 255;
constexpr std::size_t kBufferSize = 512;
constexpr int kCtrlZ = 26;
constexpr int kEnd = -1;

struct Channel {
  int mode = kModeInput;
  dos::Path path;
  dos::File file;
  std::array<char, kBufferSize> buffer{};
  std::size_t count = 0;     // valid bytes in the buffer
  std::size_t position = 0;  // input: the next byte to read
  bool at_end = false;       // input: the end of the data has been reached
  bool cut_due = false;      // output: the file's old content has still to be cut away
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

// Writes the buffer to the file, cutting the file's old content first when that is due.
// What DOS does not take is lost: the medium is full, and the program ends with 61.
void write_out(Channel& ch) {
  if (ch.cut_due) {
    ch.cut_due = false;
    if (const dos::Error e = ch.file.truncate(0); e != dos::Error::none) raise_refusal(e, ch);
  }
  if (ch.count == 0) return;
  const dos::Error e = ch.file.write({ch.buffer.data(), ch.count});
  ch.count = 0;
  if (e == dos::Error::disk_full) run_error(kDiskFull);
  if (e != dos::Error::none) raise_refusal(e, ch);
}

// The next byte of the data without taking it, or kEnd at the end of the file or at a
// Ctrl-Z. The Ctrl-Z stays where it is: nothing after it is ever read.
int peek(Channel& ch) {
  if (ch.at_end) return kEnd;
  if (ch.position == ch.count) {
    std::size_t got = 0;
    if (const dos::Error e = ch.file.read(ch.buffer.data(), kBufferSize, got); e != dos::Error::none)
      raise_refusal(e, ch);
    ch.position = 0;
    ch.count = got;
    if (got == 0) {
      ch.at_end = true;
      return kEnd;
    }
  }
  const int byte = static_cast<unsigned char>(ch.buffer[ch.position]);
  if (byte == kCtrlZ) {
    ch.at_end = true;
    return kEnd;
  }
  return byte;
}

std::string read_line(Channel& ch) {
  if (peek(ch) == kEnd) run_error(kInputPastEnd);
  std::string line;
  auto store = [&line](int byte) {
    if (line.size() == static_cast<std::size_t>(Text::kMaxLength)) run_error(kIllegalCall);
    try {
      line += static_cast<char>(byte);
    } catch (const std::bad_alloc&) {
      run_error(kNoRoomForText);
    }
  };
  for (int byte = peek(ch); byte != kEnd; byte = peek(ch)) {
    ++ch.position;
    if (byte == '\0') continue;
    if (byte == '\r') {
      // A CR right after stored LFs belongs to the line; anywhere else it ends it.
      if (!line.empty() && line.back() == '\n') {
        store(byte);
        continue;
      }
      if (peek(ch) == '\n') ++ch.position;
      break;
    }
    store(byte);
  }
  return line;
}

// Closes one channel. The entry goes first, so that a channel whose closing fails is
// given up rather than left half closed.
void close_channel(int channel) {
  const std::unique_ptr<Channel> ch = std::move(table[static_cast<std::size_t>(channel)]);
  if (ch->mode == kModeOutput) write_out(*ch);
  if (const dos::Error e = ch->file.close(); e != dos::Error::none) raise_refusal(e, *ch);
}

void close_all_at_end() {
  chan_close({});
}

void open_input(const dos::Path& path, Channel& ch) {
  const dos::Error e = dos::open_file(path, dos::Access::read, ch.file, dos::Takes::regular_only);
  switch (e) {
    case dos::Error::none: return;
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
  dos::Error e = dos::open_file(path, dos::Access::write, ch.file, dos::Takes::regular_only);
  if (e == dos::Error::none) {
    ch.cut_due = true;  // the old content stays until the first write-out or the close
    return;
  }
  const bool creating = e == dos::Error::file_not_found;
  if (creating) e = dos::create_file(path, ch.file, dos::Takes::regular_only);
  switch (e) {
    case dos::Error::none: return;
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
    if (ch.count == kBufferSize) write_out(ch);
    const std::size_t take = std::min(bytes.size(), kBufferSize - ch.count);
    std::memcpy(ch.buffer.data() + ch.count, bytes.data(), take);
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
  const std::string line = read_line(channel_in_mode(channel, kModeInput, kInputPastEnd));
  variable = Text{line};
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
