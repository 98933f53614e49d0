// A folder of the program's own for its working files: made new and private, and removed
// with everything in it at the program's end, also when a signal ends it.
//
// The removal by a signal: every signal whose default ends the program
// (host::kEndingSignals) removes the folder and then ends the program as it would have
// without it. The terminal's handlers (pc::take) are installed later and hand such a signal
// on to these, once the terminal's modes are back. A signal that the program was started
// ignoring stays ignored; SIGKILL cannot be caught.
#pragma once

#include <string>
#include <vector>

#include "platform/dos/result.h"

namespace dos {

// Makes a folder PREFIX.XXXXXX (mkdtemp, mode 0700) in the first of `parents` (host
// paths; empty ones are skipped) that takes one, and arms its removal by an ending
// signal. One such folder at a time. Gives its host path, or the error of the last parent
// tried (path_not_found when no parent was given).
Result<std::string> make_private_folder(const std::vector<std::string>& parents, const std::string& prefix);

// Removes the folder that make_private_folder made, with everything in it; no link is
// followed. Nothing when there is none or it is gone already.
void remove_private_folder();

}  // namespace dos
