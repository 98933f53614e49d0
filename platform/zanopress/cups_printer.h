// The default CUPS printer, handing a PDF to it and following the job to its end.
//
// The default is the one `lp` takes: LPDEST, PRINTER (not "lp"), ~/.cups/lpoptions, then the
// server's default, on the server that libcups names (a local socket, CUPS_SERVER as a path
// or host:port, client.conf); "queue/instance" names an instance of lpoptions. Everything is
// said over one platform/cups connection, so that each step (finding the printer; handing
// the job over; following the job) waits at most the connection's bound (ZANOPRESS_TIMEOUT).
// The server is asked as little as will do: the printer once (and its default paper only
// when the user chose none), the job handed over in one request, and the job's state looked
// at quickly at first and then more and more seldom.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cups/connection.h"
#include "platform/cups/paper.h"
#include "platform/zanopress/result.h"

namespace zanopress {

// How a job handed to the printer ended, as far as zanprint follows it.
enum class JobEnd {
  printed,    // done: the printer has it all
  held,       // it stays queued: the printer is stopped or paused, or the job is held
  cancelled,  // someone cancelled it
  aborted,    // the printer or the server gave up on it
  waiting,    // still queued or printing when the bound ran out; it stays queued
  lost,       // the connection failed while the job was followed
};

struct JobResult {
  JobEnd end;
  std::string line;  // one German line, CP437, that says how the job ended
};

class DefaultPrinter {
 public:
  DefaultPrinter();
  ~DefaultPrinter();
  DefaultPrinter(const DefaultPrinter&) = delete;
  DefaultPrinter& operator=(const DefaultPrinter&) = delete;

  // Finds the default destination and its paper. When there is none to print on, it fails
  // with the start of a German sentence (CP437) that says why, such as
  // "Kein Standarddrucker eingerichtet" or "Der Druckserver S antwortet nicht".
  Result<> find();
  // After a failed find(): whether a printer was named (LPDEST, PRINTER, lpoptions) that the
  // server, which has other printers, does not know. That is the user's mistake, as with
  // `lp`, and no reason to print elsewhere; the failure names the printers there are.
  bool named_printer_missing() const { return named_missing_; }
  // The printer's name (UTF-8) after find().
  const std::string& name() const { return name_; }
  // The sheet that the job is printed on: the user's media option (lpoptions, the instance's),
  // else the queue's default media (media-default); A4 when neither names a known size.
  cups::Paper paper() const { return paper_; }

  // Hands the PDF in the file open as `pdf_fd` (read from its start, in blocks, so that a
  // long job never sits whole in memory) over as one job titled `title` (UTF-8), with the
  // queue's and the user's defaults (lpoptions) as its options. Returns the job's number, or
  // the line that says why it was refused.
  Result<int> submit(int pdf_fd, const std::string& title);
  // Follows job `job` until it ends or the bound runs out.
  JobResult follow(int job);

 private:
  // What one look at a job found.
  struct JobSeen {
    int state = 0;                     // job-state
    std::vector<std::string> reasons;  // job-state-reasons
    std::string message;               // job-printer-state-message
    bool printer_stopped = false;
  };
  // One look at the job; with `printer_too`, a job still pending asks the printer's state.
  std::optional<JobSeen> ask(cups::Exchange& exchange, int job, bool printer_too);
  // The queue's default paper, asked of the server.
  Result<> ask_paper(cups::Exchange& exchange);
  // The line for a printer named `named` that the server does not know.
  Result<> not_there(cups::Exchange& exchange, const std::string& named);

  struct State;
  std::unique_ptr<State> state_;
  std::string name_;
  cups::Paper paper_ = cups::kA4;
  bool named_missing_ = false;
};

}  // namespace zanopress
