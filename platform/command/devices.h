// The DOS devices that the interpreter knows by name: NUL, which takes everything and gives
// nothing, and CON, the console. The console is the standard input and output that the
// interpreter itself was started with, whatever a command's redirections do to its handles
// meanwhile, as DOS's CON was the screen and the keyboard. Other DOS device names (PRN,
// AUX, LPT1, ...) are ordinary file names here.
#pragma once

#include <functional>
#include <string_view>

#include "platform/dos/errors.h"
#include "platform/dos/result.h"

namespace command {

enum class Device { none, nul, con };

// The device a name stands for: "NUL" or "CON" (a colon may follow), without regard to case.
Device device_named(std::string_view name);

// Takes the interpreter's standard input and output as the console; called once at the
// start, before any command redirects them.
void keep_console();
int console_input();
int console_output();

// Reads what comes from the console up to a Ctrl-Z or the end of the input and hands it on
// in pieces; stops when `take` reports an error, and returns it. From a terminal the
// suspend key is switched off while reading, so that Ctrl-Z (and Enter) ends the input as
// on DOS; typed lines end in CR LF and typed UTF-8 becomes CP437. Ctrl+C ends the reading,
// and a /C run with it once the command is over (end_if_broken_off).
dos::Result<> read_console(const std::function<dos::Result<>(std::string_view piece)>& take);
// Whether the last reading of the console was ended by Ctrl+C: what it began is dropped.
bool console_interrupted();
// After a command: when Ctrl+C broke off its reading of the console in a /C run, ends the
// interpreter by SIGINT, as the key would have ended it without the reading. The command
// has dropped what it began by then (COPY's file).
void end_if_broken_off();

}  // namespace command
