#include "console/run_error.h"

#include "console/detail/error_numbers.h"
#include "console/detail/run_error.h"

namespace console {

namespace {

// The outermost run-time operation in progress and where the menu program called it.
int depth = 0;
const void* call_site = nullptr;

}  // namespace

OperationEntry::OperationEntry(const void* return_address) : outermost_(depth == 0) {
  if (outermost_) call_site = return_address;
  ++depth;
}

OperationEntry::~OperationEntry() {
  --depth;
  if (outermost_) call_site = nullptr;
}

// Called by the menu program itself, outside any run-time operation, the call site is
// the place right after that call.
void run_error(ErrorCode code) {
  throw RunError{code, call_site ? call_site : __builtin_return_address(0)};
}

const void* detail::operation_call_site() {
  return call_site;
}

Text run_message(ErrorCode code) {
  switch (code) {
    case kIllegalCall: return Text{"Unzulässiger Funktionsaufruf"_cp437};
    case kOverflow: return Text{"Überlauf"_cp437};
    case kOutOfMemory: return Text{"Speicherkapazität reicht nicht aus"_cp437};
    case kDivisionByZero: return Text{"Division durch Null"_cp437};
    case kNoRoomForText: return Text{"Platz für Zeichenkette nicht ausreichend"_cp437};
    case kDeviceTimeout: return Text{"Laufzeitfehler am Gerät"_cp437};
    case kDeviceFault: return Text{"Gerätefehler"_cp437};
    case kOutOfPaper: return Text{"Papier zu Ende"_cp437};
    case kBadNameOrNumber: return Text{"Falscher Dateiname oder Dateinummer"_cp437};
    case kFileNotFound: return Text{"Datei nicht gefunden"_cp437};
    case kBadFileMode: return Text{"Falscher Dateimodus"_cp437};
    case kAlreadyOpen: return Text{"Datei bereits geöffnet"_cp437};
    case kDeviceIoError: return Text{"Geräte-E/A-Fehler"_cp437};
    case kFileExists: return Text{"Datei existiert bereits"_cp437};
    case kDiskFull: return Text{"Diskette/Festplatte voll"_cp437};
    case kInputPastEnd: return Text{"Eingabe nach Dateiende"_cp437};
    case kBadFileName: return Text{"Unzulässiger Dateiname"_cp437};
    case kTooManyFiles: return Text{"Zu viele Dateien"_cp437};
    case kDeviceUnavailable: return Text{"Gerät nicht verfügbar"_cp437};
    case kAccessNotAllowed: return Text{"Zugriff nicht gestattet"_cp437};
    case kDiskNotReady: return Text{"Diskette nicht bereit"_cp437};
    case kMediumError: return Text{"Datenträgerfehler"_cp437};
    case kRenameAcrossDrives: return Text{"Umbenennen zwischen Disketten/Festplatte"_cp437};
    case kAccessError: return Text{"Pfad-/Datei-Zugriffsfehler"_cp437};
    case kPathNotFound: return Text{"Pfad nicht gefunden"_cp437};
    case kFatalStringSpace: return Text{"Zeichenkettenbereich beschädigt"_cp437};
    case kFatalStack: return Text{"Außerhalb des Stapelbereichs"_cp437};
    case kFatalDosVersion: return Text{"DOS 2.10 oder höhere Version erforderlich"_cp437};
    case kFatalMemory: return Text{"Speicherkapazität reicht nicht aus"_cp437};
    case kFatalDosMemory: return Text{"DOS-Speicherbereich Fehler"_cp437};
    case kFatalFarHeap: return Text{"Far Heap beschädigt"_cp437};
    default: return Text{"Fehler kann nicht ausgegeben werden"_cp437};
  }
}

}  // namespace console
