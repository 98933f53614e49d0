// What the terminal, screen and keyboard parts of platform/pc share below their public
// headers: raw writes to the terminal, its size, the wake-up on a resize, and the hooks by
// which taking and handing back the terminal reach the screen and the keyboard.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "platform/pc/terminal.h"

namespace pc {

class KeyDecoder;

namespace io {

struct Size {
  int rows;
  int columns;
  friend bool operator==(const Size&, const Size&) = default;
};

// Writes all bytes to standard output (retrying short writes and interruptions).
void write_all(std::string_view bytes);

// The terminal's size as last read; 80 x 25 when it cannot be read.
Size terminal_size();
// True once after the terminal's size changed (SIGWINCH); rereads the size.
bool take_resize();
// A descriptor that turns readable on a resize, to wake up a poll(); empty it with
// drain_wake_fd() before the flush that takes the resize.
int wake_fd();
void drain_wake_fd();

// The decoder that every byte read from the terminal goes through.
KeyDecoder& decoder();
// Reads what standard input (a terminal) has waiting into decoder(), without blocking,
// or waiting up to `limit` for the first byte. False when nothing was read.
bool read_into_decoder(std::chrono::milliseconds limit);

// Reads what was typed while a child had the terminal in its own modes, all that waits,
// into decoder(). `enter_became_line_feed`: those modes turned Enter's CR into LF (ICRNL),
// which is undone, so that Enter typed meanwhile is Enter.
void read_typed_meanwhile(bool enter_became_line_feed);

// Asks the terminal where its cursor is (CSI 6n) and waits up to `timeout` for the answer;
// the bytes read meanwhile stay keys.
std::optional<Position> query_cursor(std::chrono::milliseconds timeout);

// The next flush repaints every cell, the cursor and its shape: what the terminal shows is
// no longer known.
void screen_repaint_all();

// With the kitty keyboard protocol: pushes the mode that also reports modifier-only
// presses and key releases, and pops it again. No effect on other terminals.
bool kitty_supported();
void push_kitty_key_down_mode();
void pop_kitty_key_down_mode();

}  // namespace io
}  // namespace pc
