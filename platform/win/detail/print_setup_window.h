// The print-setup dialog's window: the printer list, the chosen printer's details, its
// orientation and paper, OK and Abbrechen. It is built in the flat look; the dialog's hook
// switches on the three-dimensional one.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/win/detail/printer_settings.h"
#include "platform/win/detail/window.h"
#include "platform/win/printer_source.h"

class Fl_Choice;
class Fl_Hold_Browser;

namespace win {

class PrintSetupWindow : public Fl_Double_Window {
 public:
  enum class Outcome { open, confirmed, cancelled };

  // `printers` must not be empty; `start` is the place of the printer to start on, with the
  // settings `preset` where that printer offers them, else with its own defaults.
  PrintSetupWindow(std::vector<InstalledPrinter> printers, std::size_t start, const Settings* preset);

  // The widgets whose boxes change with the three-dimensional look.
  std::vector<HWND__::Look> looks() const { return looks_; }
  // Puts the keyboard focus on the printer list; call once the window is shown.
  void focus_list();

  Outcome outcome() const { return outcome_; }
  const InstalledPrinter& chosen_printer() const { return printers_[chosen_]; }
  std::size_t chosen_place() const { return chosen_; }
  // False when the chosen printer could not be asked what it offers.
  bool has_settings() const { return paper_.has_value(); }
  Settings chosen_settings() const;

 private:
  class Detail;
  class Radio;

  void choose_printer(std::size_t index, const Settings* preset);
  void raised(Fl_Widget* widget, Fl_Boxtype raised, Fl_Boxtype flat);

  std::vector<InstalledPrinter> printers_;
  std::size_t chosen_ = 0;
  std::optional<PaperChoices> paper_;
  Outcome outcome_ = Outcome::open;
  std::vector<HWND__::Look> looks_;

  // The list's column widths, which the list keeps no copy of; 0 ends them.
  int columns_[3] = {0, 0, 0};
  Fl_Hold_Browser* list_;
  Detail* driver_;
  Detail* port_;
  Radio* portrait_;
  Radio* landscape_;
  Fl_Choice* size_;
  Fl_Choice* source_;
};

}  // namespace win
