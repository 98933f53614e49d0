// What a printer's media keyword means as a sheet of paper.
#pragma once

#include <optional>
#include <string_view>

namespace cups {

// The sheet's size in millimetres, portrait.
struct Paper {
  double width_mm = 210;
  double height_mm = 297;
};

inline constexpr Paper kA4{210, 297};

// The sheet that a media keyword names: a self-describing name ("na_letter_8.5x11in",
// "iso_a5_148x210mm") or a short one ("Letter", "A5", "Legal"). None for a name that gives
// no size.
std::optional<Paper> paper_of(std::string_view media);

}  // namespace cups
