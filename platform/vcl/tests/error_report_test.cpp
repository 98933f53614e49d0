#include "platform/vcl/error_report.h"

#include <gtest/gtest.h>

TEST(ErrorReport, TextNamesClassModuleAndAddressThenTheMessageWithAFullStop) {
  const void* address = reinterpret_cast<const void*>(std::uintptr_t{0x4A2B1C});
  EXPECT_EQ(vcl::ErrorReportText("EPrinter", "mutari", address, "Zur Zeit ist kein Standard-Drucker gewählt"),
            "Exception EPrinter im Modul mutari bei 00000000004A2B1C.\nZur Zeit ist kein Standard-Drucker "
            "gewählt.");
  EXPECT_EQ(vcl::ErrorReportText("EOutOfMemory", "mutari", nullptr, "Speicher reicht nicht aus"),
            "Exception EOutOfMemory im Modul mutari bei 0000000000000000.\nSpeicher reicht nicht aus.");
}

TEST(ErrorReport, ModuleIsTheProgramFilesName) {
  EXPECT_EQ(vcl::ModuleName(), "vcl_error_report_test");
}
