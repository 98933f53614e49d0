// The DOS layer's tests run in a folder of their own, made the working directory, and know
// how DOS spells that folder.
#pragma once

#include <string>

#include "tests/support/temp_folder.h"

namespace dos_test {

class DosFolderTest : public test_support::TempFolderTest {
 protected:
  // The test's folder as DOS shows it in a full path: "C:\TMP\VERLINO-TEST-AB12CD".
  std::string dos_root() const {
    std::string dos = "C:";
    for (char c : folder.path().string()) dos += c == '/' ? '\\' : (c >= 'a' && c <= 'z' ? char(c - 32) : c);
    return dos;
  }
};

}  // namespace dos_test
