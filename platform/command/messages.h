// The interpreter's own messages, as a German DOS shows them.
#pragma once

#include <string_view>

#include "platform/cp437/cp437.h"

namespace command::message {

// A CP437 text with static storage, so that every message is a plain string_view.
template <cp437::Literal L>
inline constexpr auto kStored = L;

inline constexpr std::string_view kBadCommand = kStored<"Befehl oder Dateiname nicht gefunden">.view();
inline constexpr std::string_view kFileNotFound = kStored<"Datei nicht gefunden">.view();
inline constexpr std::string_view kPathNotFound = kStored<"Pfad nicht gefunden">.view();
inline constexpr std::string_view kInvalidDirectory = kStored<"Ungültiges Verzeichnis">.view();
inline constexpr std::string_view kInvalidDrive = kStored<"Ungültige Laufwerksangabe">.view();
inline constexpr std::string_view kAccessDenied = kStored<"Zugriff verweigert">.view();
inline constexpr std::string_view kSyntaxError = kStored<"Syntaxfehler">.view();
inline constexpr std::string_view kParameterMissing = kStored<"Erforderlicher Parameter fehlt">.view();
inline constexpr std::string_view kTooManyParameters = kStored<"Zu viele Parameter">.view();
inline constexpr std::string_view kInvalidSwitch = kStored<"Ungültiger Schalter">.view();
inline constexpr std::string_view kInvalidParameter = kStored<"Ungültiger Parameter">.view();
inline constexpr std::string_view kInvalidName = kStored<"Ungültiger Dateiname">.view();
inline constexpr std::string_view kDiskFull =
    kStored<"Nicht genügend Speicherplatz auf dem Datenträger">.view();
inline constexpr std::string_view kCannotMakeDirectory =
    kStored<"Verzeichnis kann nicht erstellt werden">.view();
inline constexpr std::string_view kCannotRemoveDirectory =
    kStored<"Ungültiger Pfad, kein Verzeichnis oder Verzeichnis nicht leer">.view();
inline constexpr std::string_view kDuplicateOrMissing =
    kStored<"Doppelter Dateiname oder Datei nicht gefunden">.view();
inline constexpr std::string_view kCopyOntoItself =
    kStored<"Datei kann nicht auf sich selbst kopiert werden">.view();
inline constexpr std::string_view kDestinationIsSource =
    kStored<"Inhalt der Zieldatei vor dem Kopieren verloren">.view();
inline constexpr std::string_view kFilesCopied = kStored<" Datei(en) kopiert">.view();
inline constexpr std::string_view kEchoOn = kStored<"ECHO ist eingeschaltet">.view();
inline constexpr std::string_view kEchoOff = kStored<"ECHO ist ausgeschaltet">.view();
inline constexpr std::string_view kDeleteAll =
    kStored<"Alle Dateien in diesem Verzeichnis werden gelöscht!">.view();
inline constexpr std::string_view kAreYouSure = kStored<"Sind Sie sicher (J/N)?">.view();
inline constexpr std::string_view kHelpList =
    kStored<"Weitere Informationen zu einem Befehl mit HELP Befehl oder Befehl /?.">.view();
inline constexpr std::string_view kNoHelp = kStored<"Keine Hilfe zu diesem Befehl">.view();
inline constexpr std::string_view kVersion = kStored<"Befehlsinterpreter Version 1.0">.view();
inline constexpr std::string_view kNoMemory = kStored<"Nicht genügend Speicher">.view();
inline constexpr std::string_view kDeviceError =
    kStored<"Fehler beim Lesen oder Schreiben des Geräts">.view();

}  // namespace command::message
