// Where verlino works: its job files lie in a folder of its own, which is the current
// folder of every command it runs, while the paths that the user types mean the folder it
// was started in.
//
// The job folder is made new at start (mode 0700) in $XDG_RUNTIME_DIR, else $TMPDIR, else
// /tmp, and removed with everything in it at every end: the normal end, a run-time error,
// a break, an ending signal or a hang-up. So nothing of verlino lands in the start folder,
// two verlinos there never share their files, and a file or link that happens to bear a
// job file's name is never touched. VERLINO_JOB_DIR=DIR (an existing folder) makes DIR the
// job folder instead, for a user who wants to look at the job files: nothing removes it,
// and the job files in it go at the normal end only.
//
// Printouts written as files belong where the user will look: ZANOPRESS_PDF_DIR, which the
// print system's zanprint reads, is set for the programs verlino starts to the start
// folder, or to $HOME where the start folder cannot be written; a value the user set stays.
#pragma once

#include "console/text.h"

namespace console {

// Makes the job folder the current folder, before program_start. On failure it says why on
// standard error and gives false; the program then ends with exit code 1.
bool program_use_job_folder();

// The folder that the program was started in, as the interpreter names it: "C:\home\anna".
Text program_start_dir();

}  // namespace console
