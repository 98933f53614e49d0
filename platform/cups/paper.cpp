#include "platform/cups/paper.h"

#include <cups/cups.h>

#include <string>

#include "platform/cups/library.h"

namespace cups {

std::optional<Paper> paper_of(std::string_view media) {
  const std::string name(media);
  const pwg_media_t* found = lib().pwgMediaForPWG(name.c_str());
  if (!found) found = lib().pwgMediaForLegacy(name.c_str());
  if (!found) found = lib().pwgMediaForPPD(name.c_str());
  if (!found || found->width <= 0 || found->length <= 0) return std::nullopt;
  // libcups gives hundredths of a millimetre.
  Paper paper{found->width / 100.0, found->length / 100.0};
  if (paper.width_mm > paper.height_mm) std::swap(paper.width_mm, paper.height_mm);
  return paper;
}

}  // namespace cups
