// The printers as CUPS has them: a private CUPS server of the test's own.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/win/printer_source.h"
#include "tests/support/fake_print_server.h"
#include "tests/support/private_cups.h"

namespace {

TEST(CupsPrinters, ListsTheQueuesWithDriverPortStateAndLocationAndTheDefaultEntry) {
  test_support::PrivateCups cups;
  cups.add_printer("zeta");
  cups.add_printer("Alpha", true);
  ASSERT_EQ(cups.run({"lpadmin", "-p", "zeta", "-L", "Raum 1"}), 0);
  ASSERT_EQ(cups.run({"cupsdisable", "zeta"}), 0);
  cups.apply_to_this_process();

  const std::vector<win::InstalledPrinter> printers = win::printer_source().printers();
  ASSERT_EQ(printers.size(), 2u);
  // libcups' order: by name without regard to case.
  EXPECT_EQ(printers[0].device, "Alpha");
  EXPECT_EQ(printers[1].device, "zeta");
  EXPECT_EQ(printers[0].driver, "PDF File");
  EXPECT_EQ(printers[0].port, "file://" + cups.output_path("Alpha"));
  EXPECT_EQ(printers[0].status, "Bereit");
  EXPECT_EQ(printers[1].status, "Angehalten");
  EXPECT_EQ(printers[1].location, "Raum 1");
  EXPECT_EQ(win::printer_source().default_entry(), "Alpha,PDF File,file://" + cups.output_path("Alpha"));

  // The user's own default (LPDEST) comes first, as libcups has it.
  setenv("LPDEST", "zeta", 1);
  EXPECT_EQ(win::printer_source().default_entry().value_or("").substr(0, 5), "zeta,");
  // One that names no queue leaves the user without a default; the server's does not step in.
  setenv("LPDEST", "nonesuch", 1);
  EXPECT_FALSE(win::printer_source().default_entry().has_value());
  EXPECT_EQ(win::printer_source().printers().size(), 2u);
  unsetenv("LPDEST");
  EXPECT_EQ(win::printer_source().default_entry().value_or("").substr(0, 6), "Alpha,");
}

// The printers of whichever server libcups talks to: a print server on the network, and a
// local server whose queue forwards to it.
TEST(CupsPrinters, AreThoseOfTheServerTalkedToRemoteAndForwardingQueuesIncluded) {
  test_support::PrivateCups far(test_support::PrivateCups::Listening::socket_and_tcp);
  far.add_queue({"add-printer", "Gamma", "--shared"});
  far.add_queue({"add-printer", "beta", "--shared", "--default"});
  test_support::PrivateCups near;
  near.add_queue({"add-forward-printer", "weiter", far.queue_uri("beta"), "--default"});
  near.add_printer("Anna");

  near.apply_to_this_process();
  std::vector<win::InstalledPrinter> printers = win::printer_source().printers();
  ASSERT_EQ(printers.size(), 2u);
  EXPECT_EQ(printers[0].device, "Anna");
  EXPECT_EQ(printers[1].device, "weiter");
  EXPECT_EQ(printers[1].port, far.queue_uri("beta"));
  EXPECT_EQ(win::printer_source().default_entry().value_or("").substr(0, 7), "weiter,");
  ASSERT_TRUE(win::printer_source().paper_choices("weiter").has_value());

  setenv("CUPS_SERVER", far.tcp_address().c_str(), 1);
  cupsSetServer(nullptr);
  printers = win::printer_source().printers();
  ASSERT_EQ(printers.size(), 2u);
  EXPECT_EQ(printers[0].device, "beta");
  EXPECT_EQ(printers[1].device, "Gamma");
  EXPECT_EQ(win::printer_source().default_entry().value_or("").substr(0, 5), "beta,");
  const auto paper = win::printer_source().paper_choices("Gamma");
  ASSERT_TRUE(paper.has_value());
  EXPECT_EQ(paper->default_size, "iso_a4_210x297mm");
}

TEST(CupsPrinters, PaperChoicesComeFromThePrintersOptions) {
  test_support::PrivateCups cups;
  cups.add_printer("alpha", true);
  cups.apply_to_this_process();

  const std::optional<win::PaperChoices> paper = win::printer_source().paper_choices("alpha");
  ASSERT_TRUE(paper.has_value());
  auto has = [](const std::vector<win::Choice>& list, const std::string& keyword, const std::string& label) {
    return std::any_of(list.begin(), list.end(),
                       [&](const win::Choice& c) { return c.keyword == keyword && c.label == label; });
  };
  EXPECT_TRUE(has(paper->sizes, "iso_a4_210x297mm", "A4 (210x297mm)"));
  EXPECT_TRUE(has(paper->sizes, "na_letter_8.5x11in", "Letter (8.5x11in)"));
  EXPECT_EQ(paper->default_size, "iso_a4_210x297mm");
  EXPECT_FALSE(paper->landscape);
  EXPECT_FALSE(win::printer_source().paper_choices("nonesuch").has_value());
}

// Once the source has let go of the server's library, what the server answered stays, and a
// printer of the listing is asked for its paper anew, by its name; a printer that the listing
// does not hold has none, though the server has it by now.
TEST(CupsPrinters, AfterLettingGoTheListingStaysAndOnlyItsPrintersAreAskedForPaper) {
  test_support::PrivateCups cups;
  cups.add_queue({"add-printer", "alpha", "--media", "Letter"});
  cups.add_printer("beta", true);
  cups.apply_to_this_process();
  ASSERT_EQ(win::printer_source().printers().size(), 2u);
  win::printer_source().let_go();
  cups.add_printer("gamma");

  EXPECT_EQ(win::printer_source().printers().size(), 2u);
  EXPECT_EQ(win::printer_source().default_entry().value_or("").substr(0, 5), "beta,");
  const std::optional<win::PaperChoices> alpha = win::printer_source().paper_choices("alpha");
  ASSERT_TRUE(alpha.has_value());
  EXPECT_EQ(alpha->default_size, "na_letter_8.5x11in");
  EXPECT_FALSE(win::printer_source().paper_choices("gamma").has_value());
  EXPECT_FALSE(win::printer_source().paper_choices("alpha/keine").has_value());

  // A setting that chooses the default anew is asked of the server again.
  setenv("LPDEST", "gamma", 1);
  EXPECT_EQ(win::printer_source().default_entry().value_or("").substr(0, 6), "gamma,");
  EXPECT_EQ(win::printer_source().printers().size(), 3u);
  unsetenv("LPDEST");
}

TEST(CupsPrinters, WithoutAServerThereAreNoPrintersAndNoDefault) {
  test_support::PrivateCups cups;
  cups.add_printer("alpha", true);
  cups.apply_to_this_process();
  // The live server holds a default printer; the program is pointed beside it.
  cupsSetServer((cups.dir() + "/no-such.sock").c_str());
  EXPECT_TRUE(win::printer_source().printers().empty());
  EXPECT_FALSE(win::printer_source().default_entry().has_value());
  EXPECT_FALSE(win::printer_source().paper_choices("alpha").has_value());
}

// A server that never answers, trickles its answer, closes or answers garbage: the program
// gives up on it within the bound instead of hanging, and finds no printers.
TEST(CupsPrinters, AServerThatFailsIsGivenUpOnWithinTheBound) {
  using Manner = test_support::FakePrintServer::Manner;
  test_support::PrivateCups cups;  // only for a private folder and client settings
  cups.apply_to_this_process();
  setenv("ZANOPRESS_TIMEOUT", "1", 1);
  for (const Manner manner : {Manner::silent, Manner::trickle, Manner::closes, Manner::garbage}) {
    // A socket of its own for each, so that no listing of the one before is taken for it.
    const std::string path = cups.dir() + "/fake" + std::to_string(static_cast<int>(manner)) + ".sock";
    test_support::FakePrintServer server(path, manner);
    cupsSetServer(path.c_str());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(win::printer_source().printers().empty()) << static_cast<int>(manner);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2))
        << "manner " << static_cast<int>(manner);
  }
  unsetenv("ZANOPRESS_TIMEOUT");
}

}  // namespace
