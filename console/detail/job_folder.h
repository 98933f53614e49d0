// Internal to the console: the end of the job folder, at every end of the program.
#pragma once

namespace console::detail {

// Removes the job folder that program_use_job_folder made, with everything in it; not
// one that VERLINO_JOB_DIR named. Nothing the second time.
void job_folder_remove();

}  // namespace console::detail
