// Internal to the console: the run-time error numbers that its operations raise, named
// once so that every file raises the same number for the same failure. The fatal codes
// from 9000h on are in console/run_error.h.
#pragma once

#include "console/run_error.h"

namespace console {

inline constexpr ErrorCode kIllegalCall = 5;          // "Unzulässiger Funktionsaufruf"
inline constexpr ErrorCode kOverflow = 6;             // "Überlauf"
inline constexpr ErrorCode kOutOfMemory = 7;          // "Speicherkapazität reicht nicht aus"
inline constexpr ErrorCode kDivisionByZero = 11;      // "Division durch Null"
inline constexpr ErrorCode kNoRoomForText = 14;       // "Platz für Zeichenkette nicht ausreichend"
inline constexpr ErrorCode kDeviceTimeout = 24;       // "Laufzeitfehler am Gerät"
inline constexpr ErrorCode kDeviceFault = 25;         // "Gerätefehler"
inline constexpr ErrorCode kOutOfPaper = 27;          // "Papier zu Ende"
inline constexpr ErrorCode kBadNameOrNumber = 52;     // "Falscher Dateiname oder Dateinummer"
inline constexpr ErrorCode kFileNotFound = 53;        // "Datei nicht gefunden"
inline constexpr ErrorCode kBadFileMode = 54;         // "Falscher Dateimodus"
inline constexpr ErrorCode kAlreadyOpen = 55;         // "Datei bereits geöffnet"
inline constexpr ErrorCode kDeviceIoError = 57;       // "Geräte-E/A-Fehler"
inline constexpr ErrorCode kFileExists = 58;          // "Datei existiert bereits"
inline constexpr ErrorCode kDiskFull = 61;            // "Diskette/Festplatte voll"
inline constexpr ErrorCode kInputPastEnd = 62;        // "Eingabe nach Dateiende"
inline constexpr ErrorCode kBadFileName = 64;         // "Unzulässiger Dateiname"
inline constexpr ErrorCode kTooManyFiles = 67;        // "Zu viele Dateien"
inline constexpr ErrorCode kDeviceUnavailable = 68;   // "Gerät nicht verfügbar"
inline constexpr ErrorCode kAccessNotAllowed = 70;    // "Zugriff nicht gestattet"
inline constexpr ErrorCode kDiskNotReady = 71;        // "Diskette nicht bereit"
inline constexpr ErrorCode kMediumError = 72;         // "Datenträgerfehler"
inline constexpr ErrorCode kRenameAcrossDrives = 74;  // "Umbenennen zwischen Disketten/Festplatte"
inline constexpr ErrorCode kAccessError = 75;         // "Pfad-/Datei-Zugriffsfehler"
inline constexpr ErrorCode kPathNotFound = 76;        // "Pfad nicht gefunden"

}  // namespace console
