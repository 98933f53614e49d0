// The connection's one deadline and its faults, against servers that misbehave in each way
// and against a real private CUPS server.
#include "platform/cups/connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "tests/support/fake_print_server.h"
#include "tests/support/private_cups.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using test_support::FakePrintServer;
using Manner = FakePrintServer::Manner;

constexpr std::chrono::seconds kBound{1};

void use_server(const std::string& server) {
  setenv("CUPS_SERVER", server.c_str(), 1);
  unsetenv("LPDEST");
  unsetenv("PRINTER");
  cupsSetServer(nullptr);
}

// One exchange that asks for the default printer: the fault it ends with and how long it took.
struct Asked {
  cups::Fault fault;
  std::chrono::milliseconds took;
  bool found;
};

Asked ask_default(std::chrono::milliseconds bound = kBound) {
  const auto start = Clock::now();
  cups::Connection connection(bound);
  cups::Exchange exchange(connection);
  cups_dest_t* dest = nullptr;
  if (http_t* http = exchange.http()) dest = cupsGetNamedDest(http, nullptr, nullptr);
  const bool found = dest != nullptr;
  if (dest) cupsFreeDests(1, dest);
  return {exchange.fault(), std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start),
          found};
}

TEST(Connection, EachMisbehaviourIsNamedAndCostsAtMostTheBound) {
  struct Case {
    Manner manner;
    cups::Fault fault;
  };
  const Case cases[] = {
      {Manner::silent, cups::Fault::no_answer}, {Manner::trickle, cups::Fault::no_answer},
      {Manner::closes, cups::Fault::closed},    {Manner::garbage, cups::Fault::not_ipp},
      {Manner::not_ipp, cups::Fault::not_ipp},
  };
  for (const Case& c : cases) {
    test_support::TempFolder folder;
    const std::string socket = (folder / "fake.sock").string();
    FakePrintServer server(socket, c.manner);
    use_server(socket);
    const Asked asked = ask_default();
    EXPECT_FALSE(asked.found) << static_cast<int>(c.manner);
    EXPECT_EQ(asked.fault, c.fault) << "manner " << static_cast<int>(c.manner);
    EXPECT_LT(asked.took, kBound + std::chrono::seconds(1)) << "manner " << static_cast<int>(c.manner);
  }
}

TEST(Connection, NoServerAtThePathIsNoServer) {
  test_support::TempFolder folder;
  use_server((folder / "none.sock").string());
  const Asked asked = ask_default();
  EXPECT_EQ(asked.fault, cups::Fault::no_server);
  EXPECT_LT(asked.took, std::chrono::milliseconds(500));
}

TEST(Connection, ARealServerAnswersAndItsRefusalIsNoFaultOfTheWire) {
  test_support::PrivateCups cups;
  cups.add_printer("da", /*make_default=*/true);
  cups.apply_to_this_process();
  Asked asked = ask_default(std::chrono::seconds(10));
  EXPECT_TRUE(asked.found);
  EXPECT_EQ(asked.fault, cups::Fault::none);

  setenv("LPDEST", "fehlt", 1);
  asked = ask_default(std::chrono::seconds(10));
  unsetenv("LPDEST");
  EXPECT_FALSE(asked.found);
  EXPECT_EQ(asked.fault, cups::Fault::none);
}

TEST(Connection, WaitBoundComesFromTheEnvironmentWithinItsRange) {
  struct Case {
    const char* value;
    std::chrono::milliseconds bound;
  };
  const Case cases[] = {{nullptr, cups::kDefaultWaitBound}, {"3", std::chrono::seconds(3)},
                        {"600", std::chrono::seconds(600)}, {"0", cups::kDefaultWaitBound},
                        {"601", cups::kDefaultWaitBound},   {"2x", cups::kDefaultWaitBound},
                        {"", cups::kDefaultWaitBound}};
  for (const Case& c : cases) {
    if (c.value) {
      setenv("ZANOPRESS_TIMEOUT", c.value, 1);
    } else {
      unsetenv("ZANOPRESS_TIMEOUT");
    }
    EXPECT_EQ(cups::wait_bound(), c.bound) << (c.value ? c.value : "unset");
  }
  unsetenv("ZANOPRESS_TIMEOUT");
}

}  // namespace
