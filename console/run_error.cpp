#include "console/run_error.h"

#include "console/detail/call_site.h"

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
    case 5: return Text{"Unzulässiger Funktionsaufruf"_cp437};
    case 6: return Text{"Überlauf"_cp437};
    case 7: return Text{"Speicherkapazität reicht nicht aus"_cp437};
    case 11: return Text{"Division durch Null"_cp437};
    case 14: return Text{"Platz für Zeichenkette nicht ausreichend"_cp437};
    case 24: return Text{"Laufzeitfehler am Gerät"_cp437};
    case 25: return Text{"Gerätefehler"_cp437};
    case 27: return Text{"Papier zu Ende"_cp437};
    case 52: return Text{"Falscher Dateiname oder Dateinummer"_cp437};
    case 53: return Text{"Datei nicht gefunden"_cp437};
    case 54: return Text{"Falscher Dateimodus"_cp437};
    case 55: return Text{"Datei bereits geöffnet"_cp437};
    case 57: return Text{"Geräte-E/A-Fehler"_cp437};
    case 58: return Text{"Datei existiert bereits"_cp437};
    case 61: return Text{"Diskette/Festplatte voll"_cp437};
    case 62: return Text{"Eingabe nach Dateiende"_cp437};
    case 64: return Text{"Unzulässiger Dateiname"_cp437};
    case 67: return Text{"Zu viele Dateien"_cp437};
    case 68: return Text{"Gerät nicht verfügbar"_cp437};
    case 70: return Text{"Zugriff nicht gestattet"_cp437};
    case 71: return Text{"Diskette nicht bereit"_cp437};
    case 72: return Text{"Datenträgerfehler"_cp437};
    case 74: return Text{"Umbenennen zwischen Disketten/Festplatte"_cp437};
    case 75: return Text{"Pfad-/Datei-Zugriffsfehler"_cp437};
    case 76: return Text{"Pfad nicht gefunden"_cp437};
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
