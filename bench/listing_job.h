// The job that the print tools' benchmarks measure with: a directory listing of the kind
// the menu prints, with its header, directives and CP437 bytes.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

namespace bench {

inline void write_listing_job(const std::string& path, int lines) {
  std::ofstream out(path, std::ios::binary);
  out << "$OEM\r\n~>008~\r\n~G~Inhalt des Verzeichnisses  C:\\\r\n \r\n~C~\r\nAusgedruckt am ~D~ um ~Z~ "
         "Uhr\r\n~EC~\r\n";
  for (int i = 12; i < lines; ++i) {
    char line[128];
    std::snprintf(line, sizeof line,
                  "DATEI%04d TXT %12d 01.02.2026  10:%02d  Gr\x94\xe1"
                  "e ~~%d\r\n",
                  i % 10000, i * 37, i % 60, i);
    out << line;
  }
}

}  // namespace bench
