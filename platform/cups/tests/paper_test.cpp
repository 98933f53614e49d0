#include "platform/cups/paper.h"

#include <gtest/gtest.h>

namespace {

TEST(Paper, MediaKeywordsOfBothFormsGiveTheirSheet) {
  struct Case {
    const char* media;
    double width_mm;
    double height_mm;
  };
  const Case cases[] = {
      {"iso_a4_210x297mm", 210, 297},
      {"na_letter_8.5x11in", 215.9, 279.4},
      {"na_legal_8.5x14in", 215.9, 355.6},
      {"iso_a5_148x210mm", 148, 210},
      {"Letter", 215.9, 279.4},
      {"A5", 148, 210},
      {"A4", 210, 297},
  };
  for (const Case& c : cases) {
    const auto paper = cups::paper_of(c.media);
    ASSERT_TRUE(paper) << c.media;
    EXPECT_NEAR(paper->width_mm, c.width_mm, 0.01) << c.media;
    EXPECT_NEAR(paper->height_mm, c.height_mm, 0.01) << c.media;
  }
}

TEST(Paper, NamesWithoutASizeGiveNone) {
  for (const char* media : {"", "auto", "kein_papier", "om_x_0x0mm"})
    EXPECT_FALSE(cups::paper_of(media)) << media;
}

}  // namespace
