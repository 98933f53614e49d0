#include "platform/win/detail/print_setup_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>

#include <algorithm>

namespace win {
namespace {

constexpr int kWidth = 470;
constexpr int kHeight = 270;

// The printer list leaves Return to the OK button, so that Return confirms wherever the
// focus is.
class PrinterList : public Fl_Hold_Browser {
 public:
  using Fl_Hold_Browser::Fl_Hold_Browser;
  int handle(int event) override {
    if (event == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) return 0;
    return Fl_Hold_Browser::handle(event);
  }
};

// A browser line shows its columns as they stand ("@." stops the format codes) and keeps tabs
// for the column breaks.
std::string column(std::string text) {
  std::replace(text.begin(), text.end(), '\t', ' ');
  return "@." + text;
}

Fl_Group* frame(int x, int y, int width, int height, const char* label) {
  auto* group = new Fl_Group(x, y, width, height, label);
  group->align(FL_ALIGN_TOP_LEFT);
  return group;
}

void fill(Fl_Choice* choice, const std::vector<Choice>& entries, const std::string& preset) {
  choice->clear();
  int chosen = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // add() reads "/" and "&" in a label; replace() takes the text as it stands.
    const int index = choice->add("-");
    choice->replace(index, entries[i].label.c_str());
    if (entries[i].keyword == preset) chosen = static_cast<int>(i);
  }
  if (entries.empty()) {
    choice->deactivate();
  } else {
    choice->activate();
    choice->value(chosen);
  }
  choice->redraw();
}

}  // namespace

PrintSetupWindow::PrintSetupWindow(std::vector<InstalledPrinter> printers, std::size_t start,
                                   const Settings* preset)
    : Fl_Double_Window(kWidth, kHeight, "Druckeinrichtung"), printers_(std::move(printers)) {
  Fl_Group* printer_frame = frame(12, 24, 346, 152, "Drucker");
  list_ = new PrinterList(22, 34, 326, 92);
  static const int columns[] = {130, 80, 0};
  list_->column_widths(columns);
  list_->column_char('\t');
  list_->when(FL_WHEN_CHANGED);
  for (const InstalledPrinter& printer : printers_) {
    list_->add(
        (column(printer.device) + "\t" + column(printer.status) + "\t" + column(printer.location)).c_str());
  }
  list_->callback(
      [](Fl_Widget*, void* self) {
        auto* window = static_cast<PrintSetupWindow*>(self);
        // A click below the last line selects nothing: the choice stays where it was.
        if (window->list_->value() == 0) {
          window->list_->select(static_cast<int>(window->chosen_) + 1);
        } else {
          window->choose_printer(static_cast<std::size_t>(window->list_->value() - 1), nullptr);
        }
      },
      this);
  driver_ = new Fl_Box(22, 130, 326, 20);
  driver_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  port_ = new Fl_Box(22, 150, 326, 20);
  port_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  printer_frame->end();

  auto* ok = new Fl_Return_Button(370, 24, 88, 26, "OK");
  ok->callback(
      [](Fl_Widget*, void* self) { static_cast<PrintSetupWindow*>(self)->outcome_ = Outcome::confirmed; },
      this);
  auto* cancel = new Fl_Button(370, 58, 88, 26, "Abbrechen");
  auto cancelled = [](Fl_Widget*, void* self) {
    static_cast<PrintSetupWindow*>(self)->outcome_ = Outcome::cancelled;
  };
  cancel->callback(cancelled, this);

  Fl_Group* orientation_frame = frame(12, 198, 140, 60, "Orientierung");
  portrait_ = new Fl_Round_Button(22, 204, 124, 24, "Hochformat");
  portrait_->type(FL_RADIO_BUTTON);
  landscape_ = new Fl_Round_Button(22, 228, 124, 24, "Querformat");
  landscape_->type(FL_RADIO_BUTTON);
  orientation_frame->end();

  Fl_Group* paper_frame = frame(164, 198, 294, 60, "Papier");
  size_ = new Fl_Choice(230, 205, 218, 22, "Größe:");
  source_ = new Fl_Choice(230, 231, 218, 22, "Quelle:");
  paper_frame->end();
  end();

  // Escape and the close button cancel, as Abbrechen does.
  callback(cancelled, this);
  set_modal();

  raised(printer_frame, FL_ENGRAVED_FRAME, FL_BORDER_FRAME);
  raised(orientation_frame, FL_ENGRAVED_FRAME, FL_BORDER_FRAME);
  raised(paper_frame, FL_ENGRAVED_FRAME, FL_BORDER_FRAME);
  raised(list_, FL_DOWN_BOX, FL_BORDER_BOX);
  raised(ok, FL_UP_BOX, FL_BORDER_BOX);
  raised(cancel, FL_UP_BOX, FL_BORDER_BOX);
  raised(size_, FL_UP_BOX, FL_BORDER_BOX);
  raised(source_, FL_UP_BOX, FL_BORDER_BOX);

  list_->select(static_cast<int>(start) + 1);
  choose_printer(start, preset);
}

void PrintSetupWindow::raised(Fl_Widget* widget, Fl_Boxtype raised, Fl_Boxtype flat) {
  widget->box(flat);
  looks_.push_back({widget, raised, flat});
}

void PrintSetupWindow::focus_list() {
  list_->take_focus();
}

void PrintSetupWindow::choose_printer(std::size_t index, const Settings* preset) {
  chosen_ = index;
  const InstalledPrinter& printer = printers_[index];
  driver_->copy_label(("Typ: " + printer.driver).c_str());
  port_->copy_label(("Anschluss: " + printer.port).c_str());
  paper_ = printer_source().paper_choices(printer.device);
  const PaperChoices offered = paper_.value_or(PaperChoices{});
  const Settings defaults = default_settings(offered);
  Settings start = preset ? *preset : defaults;
  auto offers = [](const std::vector<Choice>& list, const std::string& keyword) {
    return std::any_of(list.begin(), list.end(), [&](const Choice& c) { return c.keyword == keyword; });
  };
  if (!offers(offered.sizes, start.media)) start.media = defaults.media;
  if (!offers(offered.sources, start.media_source)) start.media_source = defaults.media_source;
  fill(size_, offered.sizes, start.media);
  fill(source_, offered.sources, start.media_source);
  (start.landscape ? landscape_ : portrait_)->setonly();
  redraw();
}

Settings PrintSetupWindow::chosen_settings() const {
  Settings settings;
  if (!paper_) return settings;
  if (size_->value() >= 0 && static_cast<std::size_t>(size_->value()) < paper_->sizes.size()) {
    const Choice& size = paper_->sizes[static_cast<std::size_t>(size_->value())];
    settings.media = size.keyword;
    settings.media_label = size.label;
  }
  if (source_->value() >= 0 && static_cast<std::size_t>(source_->value()) < paper_->sources.size()) {
    settings.media_source = paper_->sources[static_cast<std::size_t>(source_->value())].keyword;
    settings.source_number = source_->value() + 1;
  }
  settings.landscape = landscape_->value() != 0;
  return settings;
}

}  // namespace win
