// The table of internal commands with their help: "/?" after any of them, and HELP, which
// lists them all or shows the help of one.
#include "platform/command/internal_commands.h"

#include <string>

#include "platform/command/console_io.h"
#include "platform/command/copy_command.h"
#include "platform/command/dir_command.h"
#include "platform/command/file_commands.h"
#include "platform/command/messages.h"
#include "platform/command/small_commands.h"
#include "platform/dos/path.h"
#include "platform/host/cp437_handle.h"

namespace command {

namespace {

using message::kStored;

struct Help {
  std::string_view summary;  // the line that HELP lists
  std::string_view usage;    // what follows it for "/?": how the command is called
};

constexpr Help kCd{kStored<"Zeigt den Namen des aktuellen Verzeichnisses an oder wechselt es.">.view(),
                   kStored<"CHDIR [Laufwerk:][Pfad]\r\n"
                           "CHDIR [..]\r\n"
                           "CD [Laufwerk:][Pfad]\r\n"
                           "CD [..]\r\n"
                           "\r\n"
                           "  ..   Wechselt in das übergeordnete Verzeichnis.\r\n"
                           "\r\n"
                           "CD Laufwerk: zeigt das aktuelle Verzeichnis des Laufwerks an. Ohne Parameter\r\n"
                           "zeigt CD das aktuelle Laufwerk und Verzeichnis an.\r\n">.view()};
constexpr Help kCls{kStored<"Löscht den Bildschirminhalt.">.view(), kStored<"CLS\r\n">.view()};
constexpr Help kCopy{
    kStored<"Kopiert eine oder mehrere Dateien an eine andere Stelle.">.view(),
    kStored<"COPY [/A | /B] Quelle [/A | /B] [+ Quelle [/A | /B] [+ ...]] [Ziel [/A | /B]]\r\n"
            "\r\n"
            "  Quelle   Die Datei oder die Dateien, die kopiert werden (* und ? erlaubt).\r\n"
            "  /A       Eine ASCII-Textdatei: gelesen bis zum ersten Strg+Z, am Ziel mit\r\n"
            "           einem Strg+Z am Ende.\r\n"
            "  /B       Eine Binärdatei: ganz gelesen, ohne Strg+Z am Ende.\r\n"
            "  Ziel     Das Verzeichnis oder der Name der neuen Datei. * und ? im Namen\r\n"
            "           übernehmen die Zeichen des alten Namens.\r\n"
            "\r\n"
            "Mit + werden Dateien zu einer verbunden, als ASCII-Dateien, wenn nichts anderes\r\n"
            "angegeben ist. Ohne Ziel werden sie an die erste Datei angehängt. CON ist die\r\n"
            "Konsole (Eingabe bis Strg+Z), NUL das Nullgerät.\r\n">.view()};
constexpr Help kDel{kStored<"Löscht eine oder mehrere Dateien.">.view(),
                    kStored<"DEL [Laufwerk:][Pfad]Dateiname\r\n"
                            "ERASE [Laufwerk:][Pfad]Dateiname\r\n"
                            "\r\n"
                            "  [Laufwerk:][Pfad]Dateiname\r\n"
                            "           Die Datei oder die Dateien, die gelöscht werden (* und ?\r\n"
                            "           erlaubt). Vor dem Löschen aller Dateien wird nachgefragt.\r\n">.view()};
constexpr Help kDir{
    kStored<"Listet die Dateien und Unterverzeichnisse eines Verzeichnisses auf.">.view(),
    kStored<"DIR [Laufwerk:][Pfad][Dateiname] [/P] [/W] [/A[[:]Attribute]]\r\n"
            "    [/O[[:]Sortierfolge]] [/S] [/B] [/L] [/-C]\r\n"
            "\r\n"
            "  [Laufwerk:][Pfad][Dateiname]\r\n"
            "           Das Verzeichnis oder die Dateien, die aufgelistet werden (* und ?\r\n"
            "           erlaubt).\r\n"
            "  /P       Hält nach jeder Bildschirmseite an.\r\n"
            "  /W       Listet breit, mehrere Namen in einer Zeile.\r\n"
            "  /A       Listet die Einträge mit diesen Attributen, auch versteckte.\r\n"
            "  Attribute\r\n"
            "           D  Verzeichnisse             R  Schreibgeschützte Dateien\r\n"
            "           H  Versteckte Dateien        A  Zu archivierende Dateien\r\n"
            "           S  Systemdateien             -  Vorzeichen für \"nicht\"\r\n"
            "  /O       Sortiert die Einträge; /O allein wie /O:GN.\r\n"
            "  Sortierfolge\r\n"
            "           N  Nach Name (alphabetisch)  S  Nach Größe (kleinste zuerst)\r\n"
            "           E  Nach Erweiterung          D  Nach Datum und Zeit (älteste zuerst)\r\n"
            "           G  Verzeichnisse zuerst      -  Vorzeichen für umgekehrte Folge\r\n"
            "  /S       Listet auch die Dateien in allen Unterverzeichnissen.\r\n"
            "  /B       Nur die Namen, ohne Kopf und Zusammenfassung.\r\n"
            "  /L       Namen in Kleinbuchstaben.\r\n"
            "  /-C      Größen ohne Tausenderpunkte.\r\n"
            "\r\n"
            "Ein Schalter mit - davor schaltet ihn aus, etwa /-W.\r\n">.view()};
constexpr Help kEcho{kStored<"Zeigt Meldungen an oder schaltet die Befehlsanzeige ein oder aus.">.view(),
                     kStored<"ECHO [ON | OFF]\r\n"
                             "ECHO [Meldung]\r\n"
                             "ECHO.\r\n"
                             "\r\n"
                             "Ohne Parameter zeigt ECHO die aktuelle Einstellung an; ECHO. gibt eine\r\n"
                             "Leerzeile aus.\r\n">.view()};
constexpr Help kExit{kStored<"Beendet den Befehlsinterpreter.">.view(), kStored<"EXIT\r\n">.view()};
constexpr Help kHelp{kStored<"Zeigt Hilfe zu den Befehlen des Befehlsinterpreters an.">.view(),
                     kStored<"HELP [Befehl]\r\n"
                             "\r\n"
                             "  Befehl   Der Befehl, zu dem die Hilfe angezeigt wird; ebenso zeigt\r\n"
                             "           Befehl /? sie an.\r\n">.view()};
constexpr Help kMd{kStored<"Erstellt ein Verzeichnis.">.view(), kStored<"MKDIR [Laufwerk:]Pfad\r\n"
                                                                         "MD [Laufwerk:]Pfad\r\n">.view()};
constexpr Help kRd{kStored<"Entfernt ein leeres Verzeichnis.">.view(), kStored<"RMDIR [Laufwerk:]Pfad\r\n"
                                                                                "RD [Laufwerk:]Pfad\r\n">.view()};
constexpr Help kRen{kStored<"Benennt eine oder mehrere Dateien um.">.view(),
                    kStored<"RENAME [Laufwerk:][Pfad]Dateiname1 Dateiname2\r\n"
                            "REN [Laufwerk:][Pfad]Dateiname1 Dateiname2\r\n"
                            "\r\n"
                            "Dateiname2 ist ein Name ohne Laufwerk und Pfad: die Dateien bleiben in\r\n"
                            "ihrem Verzeichnis. * und ? in Dateiname2 übernehmen die Zeichen des alten\r\n"
                            "Namens.\r\n">.view()};
constexpr Help kSet{kStored<"Zeigt Umgebungsvariablen an, setzt oder entfernt sie.">.view(),
                    kStored<"SET [Variable=[Zeichenfolge]]\r\n"
                            "\r\n"
                            "  Variable      Der Name der Variablen.\r\n"
                            "  Zeichenfolge  Ihr neuer Wert; ohne ihn wird die Variable entfernt.\r\n"
                            "\r\n"
                            "Ohne Parameter zeigt SET alle Umgebungsvariablen an.\r\n">.view()};
constexpr Help kType{kStored<"Zeigt den Inhalt einer Textdatei an.">.view(),
                     kStored<"TYPE [Laufwerk:][Pfad]Dateiname\r\n">.view()};
constexpr Help kVer{kStored<"Zeigt die Version des Befehlsinterpreters an.">.view(),
                    kStored<"VER\r\n">.view()};

struct Command {
  std::string_view name;
  Internal run;  // nullptr for EXIT, which is the interpreter's own
  const Help* help;
};

// In the order HELP lists them.
constexpr Command kCommands[] = {
    {"CD", cd_command, &kCd},       {"CHDIR", cd_command, &kCd},   {"CLS", cls_command, &kCls},
    {"COPY", copy_command, &kCopy}, {"DEL", del_command, &kDel},   {"DIR", dir_command, &kDir},
    {"ECHO", echo_command, &kEcho}, {"ERASE", del_command, &kDel}, {"EXIT", nullptr, &kExit},
    {"HELP", help_command, &kHelp}, {"MD", md_command, &kMd},      {"MKDIR", md_command, &kMd},
    {"RD", rd_command, &kRd},       {"REN", ren_command, &kRen},   {"RENAME", ren_command, &kRen},
    {"RMDIR", rd_command, &kRd},    {"SET", set_command, &kSet},   {"TYPE", type_command, &kType},
    {"VER", ver_command, &kVer},
};

const Command* find(std::string_view upper_name) {
  for (const Command& c : kCommands)
    if (c.name == upper_name) return &c;
  return nullptr;
}

}  // namespace

Internal find_internal(std::string_view upper_name) {
  const Command* c = find(upper_name);
  return c == nullptr ? nullptr : c->run;
}

bool asks_for_help(const Simple& command) {
  for (std::size_t i = 1; i < command.words.size(); ++i)
    if (command.words[i].is_switch() && command.words[i].text == "/?") return true;
  return false;
}

bool show_help(std::string_view upper_name) {
  const Command* c = find(upper_name);
  if (c == nullptr) return false;
  std::string text{c->help->summary};
  text += "\r\n\r\n";
  text += c->help->usage;
  host::write_text(kOutput, text);
  return true;
}

int help_command(const Simple& command) {
  if (command.words.size() > 2)
    return complain(std::string{message::kTooManyParameters} + " - " + command.words[2].text);
  if (command.words.size() == 2) {
    if (show_help(dos::upper_case(command.words[1].text))) return 0;
    return complain(std::string{message::kNoHelp} + " - " + command.words[1].text);
  }
  std::string text{message::kHelpList};
  text += "\r\n";
  for (const Command& c : kCommands) {
    std::string name{c.name};
    name.resize(9, ' ');
    text += name;
    text += c.help->summary;
    text += "\r\n";
  }
  host::write_text(kOutput, text);
  return 0;
}

}  // namespace command
