#include "platform/host/result.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace {

using Line = host::Result<std::string, std::string>;
using Step = host::Result<void, std::string>;

// An error is no value: only host::fail makes a failure.
static_assert(!std::is_convertible_v<std::string, Step>);
static_assert(std::is_convertible_v<host::Failure<const char*>, Line>);

Line made(bool ok) {
  if (!ok) return host::fail("nicht gefunden");
  return std::string("gefunden");
}

TEST(HostResult, AValueOfTheErrorsTypeIsToldFromAFailure) {
  const Line value = made(true);
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, "gefunden");
  EXPECT_EQ(value.error(), "");

  const Line failed = made(false);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "nicht gefunden");
  EXPECT_EQ(failed.value_or("ersatz"), "ersatz");

  // The empty line is a value like any other: it says nothing went wrong.
  const Line empty = std::string();
  EXPECT_TRUE(empty);
  EXPECT_EQ(empty.value_or("ersatz"), "");
}

TEST(HostResult, AStepThatMakesNothingIsDoneOrSaysWhyNot) {
  const Step done;
  EXPECT_TRUE(done);
  EXPECT_EQ(done.error(), "");

  const Step failed = host::fail(std::string("voll"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "voll");

  int ran = 0;
  const auto next = [&]() -> Step {
    ++ran;
    return host::fail("danach");
  };
  EXPECT_EQ(done.and_then(next).error(), "danach");
  EXPECT_EQ(ran, 1);
  // A failed step stops the chain: the next one does not run, and the first error stays.
  EXPECT_EQ(failed.and_then(next).error(), "voll");
  EXPECT_EQ(ran, 1);
}

}  // namespace
