#include "platform/zanopress/cups_printer.h"

#include <cups/cups.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/host/names.h"

namespace zanopress {

using host::shown_name;

struct DefaultPrinter::State {
  ~State() {
    if (dest) cupsFreeDests(1, dest);
  }
  cups::Connection connection;
  cups_dest_t* dest = nullptr;
};

namespace {

// Polling a job starts quick, for the small job on an idle printer, and slows down to this.
constexpr std::chrono::milliseconds kFirstPoll{20};
constexpr std::chrono::milliseconds kSlowestPoll{250};

// A request about the destination's printer, asked as this user.
ipp_t* printer_request(ipp_op_t operation, const cups_dest_t& dest, std::vector<const char*> wanted) {
  ipp_t* request = ippNewRequest(operation);
  const char* uri = cupsGetOption("printer-uri-supported", dest.num_options, dest.options);
  char assembled[1024];
  if (!uri) {
    httpAssembleURIf(HTTP_URI_CODING_ALL, assembled, sizeof assembled, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", dest.name);
    uri = assembled;
  }
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(wanted.size()), nullptr, wanted.data());
  return request;
}

std::vector<std::string> keywords(ipp_t* response, const char* name) {
  std::vector<std::string> values;
  if (ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_ZERO)) {
    for (int i = 0; i < ippGetCount(attribute); ++i)
      if (const char* value = ippGetString(attribute, i, nullptr)) values.emplace_back(value);
  }
  return values;
}

bool holds(const std::vector<std::string>& reasons, std::string_view reason) {
  return std::find(reasons.begin(), reasons.end(), reason) != reasons.end();
}

}  // namespace

DefaultPrinter::DefaultPrinter() : state_(std::make_unique<State>()) {}

DefaultPrinter::~DefaultPrinter() = default;

Result<> DefaultPrinter::find() {
  cups::Exchange exchange(state_->connection);
  const std::string server = state_->connection.server();
  const auto failed = [&](const std::string& why) { return Result<>(shown_name(why)); };
  http_t* http = exchange.http();
  if (!http) return failed(cups::fault_text(exchange.fault(), server));

  state_->dest = cupsGetNamedDest(http, nullptr, nullptr);
  if (!state_->dest) {
    const cups::Fault fault = exchange.fault();
    if (fault != cups::Fault::none) return failed(cups::fault_text(fault, server));
    // A name from the environment that the server does not know.
    for (const char* variable : {"LPDEST", "PRINTER"}) {
      const char* value = std::getenv(variable);
      if (value && *value && std::string_view(value) != "lp") {
        name_ = value;
        return failed("Den Drucker " + name_ + " gibt es nicht");
      }
    }
    return failed("Kein Standarddrucker eingerichtet");
  }
  name_ = state_->dest->name;

  ipp_t* answer = cupsDoRequest(
      http, printer_request(IPP_OP_GET_PRINTER_ATTRIBUTES, *state_->dest, {"media-default"}), "/");
  if (!answer) {
    const cups::Fault fault = exchange.fault();
    if (fault != cups::Fault::none) return failed(cups::fault_text(fault, server));
  }
  for (const std::string& media : keywords(answer, "media-default")) {
    if (const auto paper = cups::paper_of(media)) paper_ = *paper;
  }
  ippDelete(answer);
  return {};
}

Result<int> DefaultPrinter::submit(int pdf_fd, const std::string& title) {
  cups::Exchange exchange(state_->connection);
  http_t* http = exchange.http();
  const char* name = state_->dest->name;
  const auto refused = [&](int job) {
    const cups::Fault fault = exchange.fault();
    if (fault != cups::Fault::none)
      return shown_name(cups::fault_text(fault, state_->connection.server()) + "; der Auftrag an " + name_ +
                        " ist abgebrochen.");
    const std::string reason = cupsLastErrorString() ? cupsLastErrorString() : "";
    const bool not_accepting = cupsLastError() == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS;
    if (job > 0) cupsCancelJob2(http, name, job, 0);
    if (not_accepting) return shown_name("Der Drucker " + name_ + " nimmt keine Aufträge an.");
    return shown_name("Der Drucker " + name_ + " hat den Auftrag abgelehnt (" + reason + ").");
  };
  if (!http) return refused(0);

  // The destination's options are the queue's defaults with the user's lpoptions over them,
  // handed on as `lp` hands them on.
  const int job = cupsCreateJob(http, name, title.c_str(), state_->dest->num_options, state_->dest->options);
  if (job == 0) return refused(0);
  if (cupsStartDocument(http, name, job, title.c_str(), CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE)
    return refused(job);
  char block[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t n = pread(pdf_fd, block, sizeof block, at);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    if (n < 0 || cupsWriteRequestData(http, block, static_cast<std::size_t>(n)) != HTTP_STATUS_CONTINUE) {
      cupsFinishDocument(http, name);
      return refused(job);
    }
    at += n;
  }
  if (cupsFinishDocument(http, name) != IPP_STATUS_OK) return refused(job);
  return job;
}

JobResult DefaultPrinter::follow(int job) {
  cups::Exchange exchange(state_->connection);
  const std::string number = std::to_string(job);
  const std::string on = "Druckauftrag " + number + " an Drucker " + name_;
  const auto result = [](JobEnd end, const std::string& line) { return JobResult{end, shown_name(line)}; };

  for (std::chrono::milliseconds pause = kFirstPoll;; pause = std::min(pause * 2, kSlowestPoll)) {
    const std::optional<JobSeen> seen = ask(exchange, job);
    if (!seen) {
      const cups::Fault fault = exchange.fault();
      if (fault != cups::Fault::none)
        return result(JobEnd::lost, cups::fault_text(fault, state_->connection.server()) +
                                        "; ob Druckauftrag " + number +
                                        " gedruckt wurde, ist nicht bekannt.");
      return result(JobEnd::lost, on + ": der Druckserver gibt keine Auskunft (" +
                                      std::string(cupsLastErrorString() ? cupsLastErrorString() : "") + ").");
    }
    // What the printer last said about the job, for a line that gives a reason.
    const std::string because = seen->message.empty() ? "" : " (" + seen->message + ")";
    switch (seen->state) {
      case IPP_JSTATE_COMPLETED: return result(JobEnd::printed, on + " gedruckt.");
      case IPP_JSTATE_CANCELED: return result(JobEnd::cancelled, on + " wurde abgebrochen.");
      case IPP_JSTATE_ABORTED: {
        std::string why = seen->message;
        for (const std::string& reason : seen->reasons)
          if (seen->message.empty()) why += (why.empty() ? "" : ", ") + reason;
        return result(JobEnd::aborted, on + " ist gescheitert (" + why + ").");
      }
      case IPP_JSTATE_STOPPED:
      case IPP_JSTATE_HELD:
        return result(JobEnd::held, on + " ist angehalten" + because + "; er bleibt in der Warteschlange.");
      default:
        if (seen->printer_stopped)
          return result(JobEnd::held, "Der Drucker " + name_ + " ist angehalten; Druckauftrag " + number +
                                          " bleibt in der Warteschlange.");
    }
    if (!exchange.pause(pause)) {
      const auto seconds =
          std::chrono::duration_cast<std::chrono::seconds>(state_->connection.bound()).count();
      return result(JobEnd::waiting, on + " ist nach " + std::to_string(seconds) + " s noch nicht gedruckt" +
                                         because + "; er bleibt in der Warteschlange.");
    }
  }
}

std::optional<DefaultPrinter::JobSeen> DefaultPrinter::ask(cups::Exchange& exchange, int job) {
  http_t* http = exchange.http();
  if (!http) return std::nullopt;
  ipp_t* request = printer_request(IPP_OP_GET_JOB_ATTRIBUTES, *state_->dest,
                                   {"job-state", "job-state-reasons", "job-printer-state-message"});
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
  ipp_t* answer = cupsDoRequest(http, request, "/");
  if (!answer || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    ippDelete(answer);
    return std::nullopt;
  }
  JobSeen seen;
  seen.state = ippGetInteger(ippFindAttribute(answer, "job-state", IPP_TAG_ENUM), 0);
  seen.reasons = keywords(answer, "job-state-reasons");
  const std::vector<std::string> said = keywords(answer, "job-printer-state-message");
  if (!said.empty()) seen.message = said.front();
  ippDelete(answer);
  if (seen.state > IPP_JSTATE_PROCESSING) return seen;

  // A job waiting on a stopped printer has no reason of its own: the printer's state says it.
  answer = cupsDoRequest(http,
                         printer_request(IPP_OP_GET_PRINTER_ATTRIBUTES, *state_->dest,
                                         {"printer-state", "printer-state-reasons"}),
                         "/");
  if (!answer || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    ippDelete(answer);
    return std::nullopt;
  }
  const std::vector<std::string> printer_reasons = keywords(answer, "printer-state-reasons");
  seen.printer_stopped =
      ippGetInteger(ippFindAttribute(answer, "printer-state", IPP_TAG_ENUM), 0) == IPP_PSTATE_STOPPED ||
      holds(printer_reasons, "paused");
  ippDelete(answer);
  return seen;
}

}  // namespace zanopress
