#include "platform/win/detail/print_setup_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/win/display.h"

namespace win {

namespace {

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

// Whether the key just pressed is the mnemonic of `label` (the letter after its "&"), alone or
// with Alt, as in the desktop's dialogs.
bool is_mnemonic(const char* label) {
  return !(Fl::event_state() & (FL_CTRL | FL_META)) && Fl_Widget::test_shortcut(label, false);
}

// A frame whose label's mnemonic puts the focus on a control inside it.
class Frame : public Fl_Group {
 public:
  Frame(int x, int y, int width, int height, const char* label) : Fl_Group(x, y, width, height, label) {
    align(FL_ALIGN_TOP_LEFT);
    // Its label is drawn with the mnemonic underlined, as a button's is.
    set_flag(SHORTCUT_LABEL);
  }
  std::function<void()> on_mnemonic;
  int handle(int event) override {
    if (event == FL_SHORTCUT && on_mnemonic && is_mnemonic(label())) {
      on_mnemonic();
      return 1;
    }
    return Fl_Group::handle(event);
  }
};

// A choice list whose label's mnemonic focuses it, as a label beside a list does; the list
// opens with the keyboard once it has the focus.
class LabelledChoice : public Fl_Choice {
 public:
  using Fl_Choice::Fl_Choice;
  int handle(int event) override {
    if (event != FL_SHORTCUT) return Fl_Choice::handle(event);
    if (!active_r() || !is_mnemonic(label())) return 0;
    take_focus();
    return 1;
  }
};

// A browser line shows its columns as they stand ("@." stops the format codes) and keeps tabs
// for the column breaks.
std::string column(std::string text) {
  std::replace(text.begin(), text.end(), '\t', ' ');
  return "@." + text;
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

// The dialog's measures at the display's scale: the 96-dpi ones scaled, or more where the
// texts in the display's font need it.
class Measures {
 public:
  Measures() {
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    line_ = fl_height();
  }
  // A length of the 96-dpi dialog at this scale.
  int px(int length) const { return Scaled(length); }
  // The height of one line of text.
  int line() const { return line_; }
  // The width of a label as it is drawn: its "&" marks no letter of its own.
  static int text(const char* label) {
    std::string shown;
    for (const char* c = label; *c; ++c) {
      if (*c == '&' && c[1] != '&') continue;
      shown += *c;
    }
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    return static_cast<int>(std::ceil(fl_width(shown.c_str())));
  }
  // The widest of the labels.
  static int widest(std::initializer_list<const char*> labels) {
    int widest = 0;
    for (const char* label : labels) widest = std::max(widest, text(label));
    return widest;
  }

 private:
  int line_;
};

constexpr const char* kTitle = "Druckeinrichtung";
constexpr const char* kPrinterLabel = "&Drucker";
constexpr const char* kOkLabel = "&OK";
constexpr const char* kCancelLabel = "&Abbrechen";
constexpr const char* kOrientationLabel = "O&rientierung";
constexpr const char* kPortraitLabel = "&Hochformat";
constexpr const char* kLandscapeLabel = "&Querformat";
constexpr const char* kPaperLabel = "&Papier";
constexpr const char* kSizeLabel = "&Größe:";
constexpr const char* kSourceLabel = "Q&uelle:";
constexpr const char* kDriverLabel = "Typ:";
constexpr const char* kPortLabel = "Anschluss:";

// `text` within `width` pixels in the current font: whole, or with its middle left out and
// shown as "…", so that both ends of a long name stay readable.
std::string fitted(const std::string& text, int width) {
  if (fl_width(text.c_str()) <= width) return text;
  const std::string ellipsis = "\u2026";
  std::size_t keep = text.size();
  while (keep > 0) {
    --keep;
    const std::size_t head_size = (keep + 1) / 2, tail_size = keep / 2;
    std::size_t head_end = head_size, tail_start = text.size() - tail_size;
    // Whole characters only: a cut inside a UTF-8 sequence moves to its start.
    while (head_end > 0 && (static_cast<unsigned char>(text[head_end]) & 0xC0) == 0x80) --head_end;
    while (tail_start < text.size() && (static_cast<unsigned char>(text[tail_start]) & 0xC0) == 0x80)
      ++tail_start;
    const std::string shortened = text.substr(0, head_end) + ellipsis + text.substr(tail_start);
    if (fl_width(shortened.c_str()) <= width) return shortened;
  }
  return ellipsis;
}

}  // namespace

// One button of a radio group, as the desktop's dialogs have them: the arrow keys select the
// previous or next button of the group (around at its ends), the mnemonic selects its own,
// and only the selected button is a stop for Tab, so that Tab enters the group at the choice
// and leaves it with the next Tab.
class PrintSetupWindow::Radio : public Fl_Round_Button {
 public:
  Radio(int x, int y, int width, int height, const char* label)
      : Fl_Round_Button(x, y, width, height, label) {
    type(FL_RADIO_BUTTON);
    callback([](Fl_Widget* self, void*) { static_cast<Radio*>(self)->mark_tab_stop(); });
  }
  // Selects this button and gives it the focus.
  void choose() {
    setonly();
    mark_tab_stop();
    take_focus();
  }
  // After the selection changed: the selected button is the group's one stop for Tab.
  void mark_tab_stop() {
    for (Radio* button : group_buttons()) button->visible_focus(button->value() != 0);
  }
  int handle(int event) override {
    if (event == FL_SHORTCUT && is_mnemonic(label())) {
      choose();
      return 1;
    }
    if (event == FL_KEYBOARD) {
      const int key = Fl::event_key();
      const int step = key == FL_Up || key == FL_Left ? -1 : key == FL_Down || key == FL_Right ? 1 : 0;
      if (step != 0) {
        const std::vector<Radio*> buttons = group_buttons();
        const auto at = std::find(buttons.begin(), buttons.end(), this) - buttons.begin();
        const auto count = static_cast<std::ptrdiff_t>(buttons.size());
        buttons[static_cast<std::size_t>((at + step + count) % count)]->choose();
        return 1;
      }
    }
    return Fl_Round_Button::handle(event);
  }

 private:
  std::vector<Radio*> group_buttons() const {
    std::vector<Radio*> buttons;
    for (int i = 0; i < parent()->children(); ++i) {
      if (auto* button = dynamic_cast<Radio*>(parent()->child(i))) buttons.push_back(button);
    }
    return buttons;
  }
};

// One line of the printer's details: its name on the left, whole, and the value beside it,
// shortened in the middle where it is too long, with the whole value as its tool tip.
class PrintSetupWindow::Detail : public Fl_Group {
 public:
  Detail(int x, int y, int width, int height, const char* name, int name_width)
      : Fl_Group(x, y, width, height) {
    auto* name_box = new Fl_Box(x, y, name_width, height, name);
    name_box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    value_ = new Fl_Box(x + name_width, y, width - name_width, height);
    value_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    end();
  }
  void show_value(const std::string& value) {
    fl_font(value_->labelfont(), value_->labelsize());
    // The box draws its label inside a margin of a few pixels on either side.
    value_->copy_label(fitted(value, value_->w() - 6).c_str());
    value_->copy_tooltip(value.c_str());
  }

 private:
  Fl_Box* value_;
};

PrintSetupWindow::PrintSetupWindow(std::vector<InstalledPrinter> printers, std::size_t start,
                                   const Settings* preset)
    : Fl_Double_Window(1, 1, kTitle), printers_(std::move(printers)) {
  const Measures m;
  const int line = m.line();
  const int margin = m.px(12), gap = m.px(12), pad = m.px(10);

  // The buttons, beside the printer frame.
  const int button_width = std::max(m.px(88), Measures::widest({kOkLabel, kCancelLabel}) + m.px(16));
  const int button_height = std::max(m.px(26), line + m.px(8));
  // The lower row: the orientation and the paper.
  const int radio_height = std::max(m.px(24), line + m.px(6));
  const int radio_width =
      std::max(m.px(124), Measures::widest({kPortraitLabel, kLandscapeLabel}) + radio_height + m.px(8));
  const int orientation_width = std::max(radio_width + m.px(16), Measures::text(kOrientationLabel) + m.px(8));
  const int choice_height = std::max(m.px(22), line + m.px(4));
  const int paper_names = std::max(m.px(56), Measures::widest({kSizeLabel, kSourceLabel}) + m.px(8));
  int choice_width = m.px(218);
  const int lower_width = orientation_width + gap + pad + paper_names + choice_width + pad;
  // The printer frame: the list and the two lines of details.
  const int detail_height = std::max(m.px(20), line + m.px(4));
  const int detail_names = Measures::widest({kDriverLabel, kPortLabel}) + m.px(6);
  int printer_width = m.px(346);
  const int upper_width = printer_width + gap + button_width;
  const int content_width = std::max(lower_width, upper_width);
  printer_width += content_width - upper_width;
  choice_width += content_width - lower_width;

  // Room above each frame for its label.
  const int top = margin + std::max(m.px(12), line - m.px(4));
  const int list_height = std::max(m.px(92), 4 * line + m.px(8));
  const int printer_height = pad + list_height + m.px(4) + 2 * detail_height + m.px(6);
  const int lower_top = top + printer_height + std::max(m.px(22), line + m.px(6));
  const int orientation_height = 2 * m.px(6) + 2 * radio_height;
  const int paper_height = m.px(7) + 2 * choice_height + m.px(4) + m.px(5);
  const int lower_height = std::max(orientation_height, paper_height);
  size(margin + content_width + margin, lower_top + lower_height + margin);

  auto* printer_frame = new Frame(margin, top, printer_width, printer_height, kPrinterLabel);
  const int inner_x = margin + pad, inner_width = printer_width - 2 * pad;
  list_ = new PrinterList(inner_x, top + pad, inner_width, list_height);
  printer_frame->on_mnemonic = [this] { list_->take_focus(); };
  // The columns: the name, the state, the location (the rest of the line).
  columns_[0] = m.px(130);
  columns_[1] = m.px(80);
  list_->column_widths(columns_);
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
  const int details_top = top + pad + list_height + m.px(4);
  driver_ = new Detail(inner_x, details_top, inner_width, detail_height, kDriverLabel, detail_names);
  port_ =
      new Detail(inner_x, details_top + detail_height, inner_width, detail_height, kPortLabel, detail_names);
  printer_frame->end();

  const int buttons_x = margin + printer_width + gap;
  auto* ok = new Fl_Return_Button(buttons_x, top, button_width, button_height, kOkLabel);
  ok->callback(
      [](Fl_Widget*, void* self) { static_cast<PrintSetupWindow*>(self)->outcome_ = Outcome::confirmed; },
      this);
  auto* cancel =
      new Fl_Button(buttons_x, top + button_height + m.px(8), button_width, button_height, kCancelLabel);
  auto cancelled = [](Fl_Widget*, void* self) {
    static_cast<PrintSetupWindow*>(self)->outcome_ = Outcome::cancelled;
  };
  cancel->callback(cancelled, this);

  auto* orientation_frame = new Frame(margin, lower_top, orientation_width, lower_height, kOrientationLabel);
  const int radio_x = margin + m.px(10);
  portrait_ = new Radio(radio_x, lower_top + m.px(6), radio_width, radio_height, kPortraitLabel);
  landscape_ =
      new Radio(radio_x, lower_top + m.px(6) + radio_height, radio_width, radio_height, kLandscapeLabel);
  orientation_frame->on_mnemonic = [this] { (landscape_->value() ? landscape_ : portrait_)->choose(); };
  orientation_frame->end();

  const int paper_x = margin + orientation_width + gap;
  auto* paper_frame =
      new Frame(paper_x, lower_top, content_width - orientation_width - gap, lower_height, kPaperLabel);
  const int choice_x = paper_x + pad + paper_names;
  size_ = new LabelledChoice(choice_x, lower_top + m.px(7), choice_width, choice_height, kSizeLabel);
  source_ = new LabelledChoice(choice_x, lower_top + m.px(7) + choice_height + m.px(4), choice_width,
                               choice_height, kSourceLabel);
  paper_frame->on_mnemonic = [this] {
    if (size_->active()) size_->take_focus();
  };
  paper_frame->end();
  end();

  // Escape and the close button cancel, as Abbrechen does.
  callback(cancelled, this);
  set_modal();
  // A dialog keeps its size: its parts are laid out for it.
  size_range(w(), h(), w(), h());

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
  driver_->show_value(printer.driver);
  port_->show_value(printer.port);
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
  Radio* orientation = start.landscape ? landscape_ : portrait_;
  orientation->setonly();
  orientation->mark_tab_stop();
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
