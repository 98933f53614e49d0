// A run-time error names the place of the call that failed.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "console/run_error.h"
#include "console/screen.h"

namespace console {
namespace {

const void* call_site_of(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const RunError& e) {
    return e.call_site;
  }
  return nullptr;
}

TEST(RunErrorCallSite, NamesThePlaceOfTheCallThatFailed) {
  std::vector<const void*> sites;
  for (int i = 0; i < 2; ++i) sites.push_back(call_site_of([] { screen_locate(99); }));
  sites.push_back(call_site_of([] { screen_locate(kKeep, 99); }));
  EXPECT_NE(sites[0], nullptr);
  EXPECT_EQ(sites[0], sites[1]);
  EXPECT_NE(sites[0], sites[2]);
}

}  // namespace
}  // namespace console
