#include "console/job_folder.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "console/detail/job_folder.h"
#include "platform/cp437/cp437.h"
#include "platform/dos/files.h"
#include "platform/dos/path.h"
#include "platform/dos/private_folder.h"
#include "platform/dos/program.h"

namespace console {

namespace {

Text start_dir;

// Why a folder could not be made or used, for the line on standard error.
const char* reason(dos::Error e) {
  switch (e) {
    case dos::Error::access_denied: return "keine Schreiberlaubnis";
    case dos::Error::critical_write_protected: return "schreibgeschützt";
    case dos::Error::path_not_found:
    case dos::Error::file_not_found: return "nicht vorhanden";
    case dos::Error::disk_full: return "kein Platz mehr";
    case dos::Error::invalid_name: return "Name zu lang";
    default: return "nicht möglich";
  }
}

bool say(const std::string& line) {
  std::fputs(("verlino: " + line + "\n").c_str(), stderr);
  return false;
}

std::string value_or_empty(const char* name) {
  return dos::environment_value(name).value_or("");
}

// Where zanprint's PDF of a job goes: the start folder, else $HOME.
void choose_pdf_folder(const std::string& start_host) {
  if (dos::environment_value("ZANOPRESS_PDF_DIR")) return;
  const std::string home = value_or_empty("HOME");
  const std::string folder = dos::can_write_in(start_host) || home.empty() ? start_host : home;
  dos::set_environment_value("ZANOPRESS_PDF_DIR", folder);
}

}  // namespace

bool program_use_job_folder() {
  const dos::Result<dos::Path> start = dos::resolve("");
  if (!start) return say("Der aktuelle Ordner ist nicht mehr vorhanden.");
  start_dir = Text{dos::current_directory('C')};
  choose_pdf_folder(start->host);

  std::string folder;
  if (const std::optional<std::string> chosen = dos::environment_value("VERLINO_JOB_DIR")) {
    folder = *chosen;
    if (!dos::can_write_in(folder))
      return say("VERLINO_JOB_DIR=" + folder + " ist kein Ordner, in den verlino schreiben kann.");
  } else {
    const dos::Result<std::string> made = dos::make_private_folder(
        {value_or_empty("XDG_RUNTIME_DIR"), value_or_empty("TMPDIR"), "/tmp"}, "verlino");
    if (!made)
      return say(
          std::string("Kein Ordner für die Auftragsdateien anzulegen (XDG_RUNTIME_DIR, TMPDIR, /tmp): ") +
          reason(made.error()) + ".");
    folder = *made;
  }
  if (const dos::Result<> entered = dos::change_directory(cp437::from_utf8(folder)); !entered) {
    detail::job_folder_remove();
    return say("Der Ordner für die Auftragsdateien " + folder +
               " ist nicht zu benutzen: " + reason(entered.error()) + ".");
  }
  return true;
}

Text program_start_dir() {
  // Without a job folder the program works where it was started.
  if (start_dir.empty()) return Text{dos::current_directory('C')};
  return start_dir;
}

void detail::job_folder_remove() {
  dos::remove_private_folder();
}

}  // namespace console
