// zanprint on the ways an office reaches its printer: a queue of the local server, a print
// server on the network (CUPS_SERVER=host:port), and a local queue that forwards each job by
// IPP to the print server's queue; each with a job that prints, a stopped printer, a printer
// that rejects jobs, and a server that dies while the job is followed. All servers are real
// private ones; the network is the loopback address.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/pty/pty_terminal.h"
#include "tests/support/fake_print_server.h"
#include "tests/support/private_cups.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace zanopress_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test_support::Outcome;
using test_support::PrivateCups;

// The menu's job in short: a large heading and a listing line with an escaped tilde.
const std::string kJob =
    "$OEM\r\n~G~Inhalt des Verzeichnisses\r\nPROGRA~~1    <DIR>     01.02.2026  10:00\r\n";
constexpr int kBoundSeconds = 10;

enum class Setup { local_queue, network_server, forwarding_queue };
enum class Ending { printed, stopped_printer, rejecting_printer, server_killed };

// The servers of one set-up, and which of them zanprint talks to.
struct Servers {
  std::unique_ptr<PrivateCups> far;   // holds the printer of the folder
  std::unique_ptr<PrivateCups> near;  // the forwarding queue's server, when there is one
  std::vector<std::string> env;       // zanprint's environment
  std::string queue;                  // the queue zanprint prints on
  std::string server_shown;           // the server as zanprint names it

  PrivateCups& talked_to() const { return near ? *near : *far; }
};

Servers set_up(Setup setup, const fs::path& folder, int delay_seconds) {
  Servers s;
  const bool over_tcp = setup != Setup::local_queue;
  s.far = std::make_unique<PrivateCups>(over_tcp ? PrivateCups::Listening::socket_and_tcp
                                                 : PrivateCups::Listening::socket);
  std::vector<std::string> queue = {"add-folder-printer", "ziel", folder.string(), "--shared", "--default"};
  if (delay_seconds > 0) queue.insert(queue.end(), {"--delay", std::to_string(delay_seconds)});
  s.far->add_queue(queue);
  s.queue = "ziel";
  s.env = s.far->env();
  s.server_shown = s.far->socket();
  if (setup == Setup::network_server) {
    s.env[0] = "CUPS_SERVER=" + s.far->tcp_address();
    s.server_shown = s.far->tcp_address();
  }
  if (setup == Setup::forwarding_queue) {
    s.near = std::make_unique<PrivateCups>();
    s.near->add_queue({"add-forward-printer", "weiter", s.far->queue_uri("ziel"), "--default"});
    s.queue = "weiter";
    s.env = s.near->env();
    s.server_shown = s.near->socket();
  }
  s.env.push_back("ZANOPRESS_TIMEOUT=" + std::to_string(kBoundSeconds));
  return s;
}

// The jobs of `queue` that have not ended, as lpstat lists them.
std::string queued_jobs(const PrivateCups& cups, const std::string& queue) {
  std::string listed;
  cups.run({"lpstat", "-o", queue}, &listed);
  return listed;
}

bool printing(const PrivateCups& cups, const std::string& queue) {
  std::string said;
  cups.run({"lpstat", "-p", queue}, &said);
  return said.find("now printing") != std::string::npos;
}

std::string pdf_text(const fs::path& pdf) {
  return test_support::run_program({{"/usr/bin/pdftotext", "-layout", pdf.string(), "-"}}).out;
}

class ZanprintServers : public testing::TestWithParam<std::tuple<Setup, Ending>> {
 protected:
  test_support::Program zanprint(const Servers& servers) const {
    return {.argv = {ZANPRINT_PATH, "text3.tmp"},
            .cwd = dir.path(),
            .env = servers.env,
            .unset_env = {"CUPS_*", "LPDEST", "PRINTER"},
            .timeout = std::chrono::seconds(4 * kBoundSeconds)};
  }

  test_support::TempFolder dir;
  test_support::TempFolder printed;
};

TEST_P(ZanprintServers, EachEndingIsSaidAndOnlyAPrintedJobIsSuccess) {
  const auto [setup, ending] = GetParam();
  Servers servers = set_up(setup, printed.path(), ending == Ending::server_killed ? 3 : 0);
  dir.write("text3.tmp", kJob);
  PrivateCups& talked_to = servers.talked_to();
  if (ending == Ending::stopped_printer) {
    ASSERT_EQ(talked_to.run({"cupsdisable", servers.queue}), 0);
  }
  if (ending == Ending::rejecting_printer) {
    ASSERT_EQ(talked_to.run({"cupsreject", servers.queue}), 0);
  }

  test_support::RunningProgram running(zanprint(servers));
  std::optional<Clock::time_point> killed;
  if (ending == Ending::server_killed) {
    // The server dies while the far printer takes its time over the job: once the job is
    // handed over and printing, so that zanprint is following it.
    const auto give_up = Clock::now() + std::chrono::seconds(10);
    while (!printing(talked_to, servers.queue) && Clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_LT(Clock::now(), give_up) << "the job never began to print: " << running.error_so_far();
    talked_to.kill();
    killed = Clock::now();
  }
  const Outcome r = running.wait();
  const std::string said = r.out + r.err;

  switch (ending) {
    case Ending::printed: {
      ASSERT_EQ(r.exit_code, 0) << r.describe();
      EXPECT_TRUE(r.out.starts_with("Druckauftrag ")) << said;
      EXPECT_TRUE(r.out.ends_with(" an Drucker " + servers.queue + " gedruckt.\r\n")) << said;
      // The PDF arrived at the far end with the listing in it.
      std::vector<fs::path> files;
      for (const auto& entry : fs::directory_iterator(printed.path())) files.push_back(entry.path());
      ASSERT_EQ(files.size(), 1u);
      EXPECT_NE(pdf_text(files[0]).find("PROGRA~1"), std::string::npos) << pdf_text(files[0]);
      break;
    }
    case Ending::stopped_printer:
      EXPECT_EQ(r.exit_code, 1) << r.describe();
      EXPECT_EQ(r.err, "zanprint: Der Drucker " + servers.queue +
                           " ist angehalten; Druckauftrag 1 bleibt in der " + "Warteschlange.\r\n");
      // As `lp` leaves it, the job waits for the printer.
      EXPECT_NE(queued_jobs(talked_to, servers.queue).find(servers.queue + "-1 "), std::string::npos)
          << queued_jobs(talked_to, servers.queue);
      break;
    case Ending::rejecting_printer:
      EXPECT_EQ(r.exit_code, 1) << r.describe();
      EXPECT_EQ(r.err,
                "zanprint: Der Drucker " + servers.queue + std::string(" nimmt keine Auftr\x84ge an.\r\n"));
      break;
    case Ending::server_killed:
      EXPECT_EQ(r.exit_code, 1) << r.describe();
      // Mostly while zanprint follows the job; should the server die just before its answer
      // to the hand-over arrives, the line says the hand-over broke off.
      EXPECT_TRUE(r.err == "zanprint: Der Druckserver " + servers.server_shown +
                               " hat die Verbindung abgebrochen; ob Druckauftrag 1 gedruckt wurde, ist nicht "
                               "bekannt.\r\n" ||
                  r.err == "zanprint: Der Druckserver " + servers.server_shown +
                               " hat die Verbindung abgebrochen; der Auftrag an " + servers.queue +
                               " ist abgebrochen.\r\n")
          << r.err;
      EXPECT_LT(Clock::now() - *killed, std::chrono::seconds(kBoundSeconds)) << said;
      break;
  }
  if (ending != Ending::printed) {
    EXPECT_EQ(r.out, "");
  }
  // Nothing is written beside the job when a printer was there to take it.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"text3.tmp"});
}

std::string case_name(const testing::TestParamInfo<std::tuple<Setup, Ending>>& info) {
  static const char* const setups[] = {"LocalQueue", "NetworkServer", "ForwardingQueue"};
  static const char* const endings[] = {"Printed", "StoppedPrinter", "RejectingPrinter", "ServerKilled"};
  return std::string(setups[static_cast<int>(std::get<0>(info.param))]) +
         endings[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(, ZanprintServers,
                         testing::Combine(testing::Values(Setup::local_queue, Setup::network_server,
                                                          Setup::forwarding_queue),
                                          testing::Values(Ending::printed, Ending::stopped_printer,
                                                          Ending::rejecting_printer, Ending::server_killed)),
                         case_name);

// Jobs that end otherwise than printed: held by the user's own option, aborted by a printer
// that fails, cancelled while zanprint follows them.
TEST(ZanprintEndings, HeldAbortedAndCancelledJobsSaySoWithExitCodeOne) {
  enum class Way { held, aborted, cancelled };
  const struct {
    Way way;
    std::string err;
  } cases[] = {
      {Way::held,
       "zanprint: Druckauftrag 1 an Drucker ziel ist angehalten; er bleibt in der Warteschlange.\r\n"},
      {Way::aborted, "zanprint: Druckauftrag 1 an Drucker ziel ist gescheitert ("},
      {Way::cancelled, "zanprint: Druckauftrag 1 an Drucker ziel wurde abgebrochen.\r\n"},
  };
  for (const auto& c : cases) {
    test_support::TempFolder dir, printed;
    dir.write("text3.tmp", kJob);
    Servers servers = set_up(Setup::local_queue, printed.path(), c.way == Way::cancelled ? 3 : 0);
    PrivateCups& cups = *servers.far;
    if (c.way == Way::held) {
      ASSERT_EQ(cups.run({"lpoptions", "-p", "ziel", "-o", "job-hold-until=indefinite"}), 0);
    }
    // The folder backend fails when its folder is gone.
    if (c.way == Way::aborted) fs::remove(printed.path());
    test_support::RunningProgram running({.argv = {ZANPRINT_PATH, "text3.tmp"},
                                          .cwd = dir.path().string(),
                                          .env = servers.env,
                                          .unset_env = {"CUPS_*", "LPDEST", "PRINTER"}});
    if (c.way == Way::cancelled) {
      const auto give_up = Clock::now() + std::chrono::seconds(10);
      while (!printing(cups, "ziel") && Clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_EQ(cups.run({"cancel", "ziel-1"}), 0);
    }
    const Outcome r = running.wait();
    EXPECT_EQ(r.exit_code, 1) << r.describe();
    EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// A printer stopped while the job waits behind another: the job stays queued, and the line
// says why.
TEST(ZanprintEndings, APrinterStoppedWhileTheJobWaitsIsSaid) {
  test_support::TempFolder dir, printed;
  dir.write("text3.tmp", kJob);
  Servers servers = set_up(Setup::local_queue, printed.path(), 3);
  PrivateCups& cups = *servers.far;
  const test_support::Program zanprint{.argv = {ZANPRINT_PATH, "text3.tmp"},
                                       .cwd = dir.path().string(),
                                       .env = servers.env,
                                       .unset_env = {"CUPS_*", "LPDEST", "PRINTER"}};
  test_support::Program make_pdf = zanprint;
  make_pdf.argv = {ZANPRINT_PATH, "--pdf", "first.pdf", "text3.tmp"};
  ASSERT_EQ(test_support::run_program(make_pdf).exit_code, 0);
  ASSERT_EQ(cups.run({"lp", "-d", "ziel", dir.file("first.pdf")}), 0);
  const auto give_up = Clock::now() + std::chrono::seconds(10);
  while (!printing(cups, "ziel") && Clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_LT(Clock::now(), give_up) << "the first job never began to print";

  test_support::RunningProgram running(zanprint);
  while (queued_jobs(cups, "ziel").find("ziel-2 ") == std::string::npos && Clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_LT(Clock::now(), give_up) << "zanprint's job never came: " << running.error_so_far();
  ASSERT_EQ(cups.run({"cupsdisable", "ziel"}), 0);
  const Outcome r = running.wait();
  EXPECT_EQ(r.exit_code, 1) << r.describe();
  EXPECT_EQ(r.err,
            "zanprint: Der Drucker ziel ist angehalten; Druckauftrag 2 bleibt in der Warteschlange.\r\n");
  EXPECT_NE(queued_jobs(cups, "ziel").find("ziel-2 "), std::string::npos) << queued_jobs(cups, "ziel");
}

// libcups's encryption as the user set it: with "Encryption Required" the job goes over TLS.
TEST(ZanprintEncryption, TheUsersSettingOfLibcupsHolds) {
  test_support::TempFolder dir, printed;
  dir.write("text3.tmp", kJob);
  Servers servers = set_up(Setup::network_server, printed.path(), 0);
  test_support::write_file(fs::path(servers.far->dir()) / "client" / "client.conf", "Encryption Required\n");
  const Outcome r = test_support::run_program({.argv = {ZANPRINT_PATH, "text3.tmp"},
                                               .cwd = dir.path(),
                                               .env = servers.env,
                                               .unset_env = {"CUPS_*", "LPDEST", "PRINTER"}});
  ASSERT_EQ(r.exit_code, 0) << r.describe();
  EXPECT_TRUE(r.out.ends_with(" an Drucker ziel gedruckt.\r\n")) << r.out;
  // The server made itself a certificate for the TLS that it was asked for.
  EXPECT_TRUE(fs::exists(fs::path(servers.far->dir()) / "ssl")) << servers.far->dir();
  EXPECT_FALSE(fs::is_empty(fs::path(servers.far->dir()) / "ssl"));
}

// On a terminal, a wait on the server that lasts says so, and the line goes when it ends.
TEST(ZanprintWait, AWaitOnTheServerOfMoreThanHalfASecondIsShownUntilItEnds) {
  test_support::TempFolder dir;
  dir.write("text3.tmp", kJob);
  const std::string socket = dir.file("fake.sock");
  test_support::FakePrintServer server(socket, test_support::FakePrintServer::Manner::trickle);
  // Timed from before zanprint starts, so that a slow start of the harness cannot shorten it.
  const auto start = Clock::now();
  pty_test::Terminal t({ZANPRINT_PATH, "text3.tmp"},
                       {.cwd = dir.path().string(),
                        .env = {"CUPS_SERVER=" + socket, "HOME=" + dir.path().string(),
                                "CUPS_SERVERROOT=" + dir.path().string(), "ZANOPRESS_TIMEOUT=2"},
                        .unset_env = {"LPDEST", "PRINTER"}});
  ASSERT_TRUE(t.wait_for_text(1, "Warte auf Druckserver ...")) << t.dump();
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(400)) << "shown before half a second";
  ASSERT_TRUE(t.wait_for_text("antwortet nicht;")) << t.dump();
  EXPECT_FALSE(t.wait_for_text("Warte auf Druckserver", std::chrono::milliseconds(0))) << t.dump();
}

// Esc during the wait breaks it as Ctrl+C does, and no key typed meanwhile is echoed; the
// sequence of another key (Up) is no Esc.
TEST(ZanprintWait, EscBreaksTheWaitAsCtrlCDoesAndNothingIsEchoed) {
  test_support::TempFolder dir;
  dir.write("text3.tmp", kJob);
  const std::string socket = dir.file("fake.sock");
  test_support::FakePrintServer server(socket, test_support::FakePrintServer::Manner::trickle);
  std::string modes_before;
  {
    pty_test::Terminal fresh({"/bin/sleep", "10"});
    modes_before = fresh.tty_modes();
  }
  pty_test::Terminal t({ZANPRINT_PATH, "text3.tmp"},
                       {.cwd = dir.path().string(),
                        .env = {"CUPS_SERVER=" + socket, "HOME=" + dir.path().string(),
                                "CUPS_SERVERROOT=" + dir.path().string(), "ZANOPRESS_TIMEOUT=60"},
                        .unset_env = {"LPDEST", "PRINTER"}});
  ASSERT_TRUE(t.wait_for_text(1, "Warte auf Druckserver ...")) << t.dump();
  ASSERT_TRUE(t.send_read("x\x1b[A")) << t.dump();
  EXPECT_EQ(t.wait_exit(std::chrono::milliseconds(300)), -1) << "Up is no Esc\n" << t.dump();
  t.send("\x1b");
  EXPECT_EQ(t.wait_exit(), 128 + SIGINT) << t.dump();
  EXPECT_EQ(t.tty_modes(), modes_before);
  EXPECT_FALSE(t.wait_for_text("x", std::chrono::milliseconds(0))) << t.dump();
  EXPECT_FALSE(t.wait_for_text("^", std::chrono::milliseconds(0))) << t.dump();
  EXPECT_FALSE(t.wait_for_text("[A", std::chrono::milliseconds(0))) << t.dump();
}

}  // namespace
}  // namespace zanopress_test
