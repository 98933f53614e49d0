// The peer of mutari's start: a bare window of the toolkit, of the dialog's size and with
// nothing in it, shown until Escape. What any program of the toolkit pays for a window on the
// screen, without the printers, the fonts and the class library.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

int main() {
  Fl_Window window(470, 270, "Leeres Fenster");
  window.end();
  window.show();
  return Fl::run();
}
