// The settings that the print-setup dialog and the spooler put into a DEVMODE record.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win/printer_source.h"
#include "platform/win/spooler.h"

namespace win {

struct Settings {
  std::string media;  // a keyword of PaperChoices::sizes, or empty
  std::string media_label;
  std::string media_source;  // a keyword of PaperChoices::sources, or empty
  int source_number = 0;     // its place in PaperChoices::sources, from 1; 0 for none
  bool landscape = false;
};

// What the printer takes when nobody chooses: its defaults, else its first choices.
Settings default_settings(const PaperChoices& choices);
// The record's size with its private part.
std::size_t devmode_size(const Settings& settings);
// Writes the record, devmode_size(settings) bytes, to `out`.
void write_devmode(const std::string& device, const Settings& settings, DEVMODE* out);

}  // namespace win
