#include "platform/win/detail/printer_settings.h"

#include <algorithm>
#include <cstring>

namespace win {

namespace {

// Copies as much of `text` as fits into `field` and always ends it with a zero byte.
template <std::size_t N>
void copy_field(char (&field)[N], const std::string& text) {
  const std::size_t length = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

}  // namespace

Settings default_settings(const PaperChoices& choices) {
  Settings settings;
  auto pick = [](const std::vector<Choice>& list, const std::string& preset) {
    auto found = std::find_if(list.begin(), list.end(), [&](const Choice& c) { return c.keyword == preset; });
    return found != list.end() ? found : list.begin();
  };
  if (auto size = pick(choices.sizes, choices.default_size); size != choices.sizes.end()) {
    settings.media = size->keyword;
    settings.media_label = size->label;
  }
  if (auto source = pick(choices.sources, choices.default_source); source != choices.sources.end()) {
    settings.media_source = source->keyword;
    settings.source_number = static_cast<int>(source - choices.sources.begin()) + 1;
  }
  settings.landscape = choices.landscape;
  return settings;
}

std::size_t devmode_size(const Settings& settings) {
  return sizeof(DEVMODE) + settings.media.size() + 1 + settings.media_source.size() + 1;
}

void write_devmode(const std::string& device, const Settings& settings, DEVMODE* out) {
  std::memset(out, 0, sizeof(DEVMODE));
  copy_field(out->dmDeviceName, device);
  out->dmSpecVersion = DM_SPECVERSION;
  out->dmSize = sizeof(DEVMODE);
  out->dmDriverExtra = static_cast<WORD>(settings.media.size() + 1 + settings.media_source.size() + 1);
  out->dmFields =
      DM_ORIENTATION | DM_PAPERSIZE | DM_FORMNAME | (settings.source_number ? DM_DEFAULTSOURCE : 0);
  out->dmOrientation = settings.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  out->dmPaperSize = DMPAPER_USER;
  out->dmDefaultSource = static_cast<short>(settings.source_number);
  copy_field(out->dmFormName, settings.media_label);
  char* extra = reinterpret_cast<char*>(out) + sizeof(DEVMODE);
  std::memcpy(extra, settings.media.c_str(), settings.media.size() + 1);
  std::memcpy(extra + settings.media.size() + 1, settings.media_source.c_str(),
              settings.media_source.size() + 1);
}

}  // namespace win
