#include "platform/zanopress/cups_printer.h"

#include <cups/cups.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/cups/library.h"
#include "platform/host/names.h"

namespace zanopress {

using host::shown_name;

struct DefaultPrinter::State {
  ~State() {
    if (dest) cups::lib().cupsFreeDests(1, dest);
  }
  cups::Connection connection;
  cups_dest_t* dest = nullptr;
  // The job as the answer to its hand-over left it: the first look, which costs nothing.
  std::optional<JobSeen> handed_over;
};

namespace {

// Looking at a job starts quick, for the small job on an idle printer that is done some ten
// milliseconds after it was handed over, and slows down by a quarter each time, to this: a
// look comes at most a quarter of the time waited so far after the job's end, some twenty
// looks in the first tenth of a second, four a second from the second second on.
// (The server's own events would be no quicker: CUPS answers Get-Notifications at once
// whatever notify-wait says, and drops a job's subscription, with the event of its end, as
// the job ends.)
constexpr std::chrono::microseconds kFirstPoll{500};
constexpr std::chrono::microseconds kSlowestPoll{250000};

// How many of the printers that there are a line names.
constexpr std::size_t kPrintersNamed = 4;

ipp_t* new_request(ipp_op_t operation, const char* uri) {
  ipp_t* request = cups::lib().ippNewRequest(operation);
  cups::lib().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  cups::lib().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                           cups::lib().cupsUser());
  return request;
}

void want(ipp_t* request, std::vector<const char*> wanted) {
  cups::lib().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                            static_cast<int>(wanted.size()), nullptr, wanted.data());
}

// The URI of the destination's printer.
std::string printer_uri(const cups_dest_t& dest) {
  if (const char* uri = cups::lib().cupsGetOption("printer-uri-supported", dest.num_options, dest.options))
    return uri;
  char assembled[1024];
  cups::lib().httpAssembleURI(HTTP_URI_CODING_ALL, assembled, sizeof assembled, "ipp", nullptr, "localhost",
                              0, ("/printers/" + std::string(dest.name)).c_str());
  return assembled;
}

// The path of a printer's URI, where requests about the printer go ("/printers/NAME").
std::string resource_of(const std::string& uri) {
  char scheme[32], user[256], host[256], resource[1024];
  int port = 0;
  if (cups::lib().httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, user, sizeof user,
                                  host, sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
    return "/";
  return resource;
}

std::vector<std::string> keywords(ipp_t* response, const char* name) {
  std::vector<std::string> values;
  if (ipp_attribute_t* attribute = cups::lib().ippFindAttribute(response, name, IPP_TAG_ZERO)) {
    for (int i = 0; i < cups::lib().ippGetCount(attribute); ++i)
      if (const char* value = cups::lib().ippGetString(attribute, i, nullptr)) values.emplace_back(value);
  }
  return values;
}

bool holds(const std::vector<std::string>& reasons, std::string_view reason) {
  return std::find(reasons.begin(), reasons.end(), reason) != reasons.end();
}

bool stopped(int printer_state, const std::vector<std::string>& reasons) {
  return printer_state == IPP_PSTATE_STOPPED || holds(reasons, "paused");
}

// The values of an option that holds several, "a4,tray1".
std::vector<std::string> comma_separated(std::string_view values) {
  std::vector<std::string> split;
  for (std::size_t at = 0; at <= values.size();) {
    const std::size_t comma = std::min(values.find(',', at), values.size());
    split.emplace_back(values.substr(at, comma - at));
    at = comma + 1;
  }
  return split;
}

// The sheet that the first known size among media keywords names.
std::optional<cups::Paper> paper_among(std::string_view media) {
  for (const std::string& keyword : comma_separated(media))
    if (const auto paper = cups::paper_of(keyword)) return paper;
  return std::nullopt;
}

// The printer of an lpoptions file's "Default" line; empty when it has none.
std::string lpoptions_default(const std::string& path) {
  std::ifstream in(path);
  std::string named;
  for (std::string line, keyword, name; std::getline(in, line);) {
    std::istringstream words(line);
    if (words >> keyword >> name && strcasecmp(keyword.c_str(), "Default") == 0) named = name;
  }
  return named;
}

// The printer that the user names, as libcups looks for it: LPDEST, PRINTER (not "lp"), the
// user's lpoptions, the system's. Empty when none is named, and the server's default holds.
std::string named_printer() {
  for (const char* variable : {"LPDEST", "PRINTER"}) {
    const char* value = std::getenv(variable);
    if (value && *value && std::string_view(value) != "lp") return value;
  }
  if (const char* home = std::getenv("HOME")) {
    if (std::string named = lpoptions_default(std::string(home) + "/.cups/lpoptions"); !named.empty())
      return named;
  }
  const char* root = std::getenv("CUPS_SERVERROOT");
  return lpoptions_default(std::string(root && *root ? root : "/etc/cups") + "/lpoptions");
}

// The line for what went wrong on the wire to `server`. The fault is asked of the exchange
// once and handed here: asking again may probe the server again, and may see otherwise.
Result<> wire_failure(cups::Fault fault, const std::string& server) {
  return host::fail(shown_name(cups::fault_text(fault, server)));
}

// "a, b, c, d und 3 weitere": the first few of `names`.
std::string few_of(const std::vector<std::string>& names) {
  std::string listed;
  for (std::size_t i = 0; i < names.size() && i < kPrintersNamed; ++i) listed += (i ? ", " : "") + names[i];
  if (names.size() > kPrintersNamed)
    listed += " und " + std::to_string(names.size() - kPrintersNamed) + " weitere";
  return listed;
}

}  // namespace

DefaultPrinter::DefaultPrinter() : state_(std::make_unique<State>()) {}

DefaultPrinter::~DefaultPrinter() = default;

Result<> DefaultPrinter::find() {
  cups::Exchange exchange(state_->connection);
  const std::string server = state_->connection.server();
  http_t* http = exchange.http();
  if (!http) return wire_failure(exchange.fault(), server);

  state_->dest = cups::lib().cupsGetNamedDest(http, nullptr, nullptr);
  if (!state_->dest) {
    const cups::Fault fault = exchange.fault();
    if (fault != cups::Fault::none) return wire_failure(fault, server);
    if (const std::string named = named_printer(); !named.empty()) return not_there(exchange, named);
    return host::fail(shown_name("Kein Standarddrucker eingerichtet"));
  }
  name_ = state_->dest->name;

  // The user's choice of paper goes with the job (it is among the destination's options);
  // the pages are laid out on that sheet, so that the printer neither shrinks nor crops them.
  if (const char* media =
          cups::lib().cupsGetOption("media", state_->dest->num_options, state_->dest->options)) {
    if (const auto paper = paper_among(media)) {
      paper_ = *paper;
      return {};
    }
  }
  return ask_paper(exchange);
}

Result<> DefaultPrinter::ask_paper(cups::Exchange& exchange) {
  const std::string server = state_->connection.server();
  http_t* http = exchange.http();
  if (!http) return wire_failure(exchange.fault(), server);
  ipp_t* request = new_request(IPP_OP_GET_PRINTER_ATTRIBUTES, printer_uri(*state_->dest).c_str());
  want(request, {"media-default"});
  ipp_t* answer = cups::lib().cupsDoRequest(http, request, "/");
  if (!answer) {
    if (const cups::Fault fault = exchange.fault(); fault != cups::Fault::none)
      return wire_failure(fault, server);
  }
  for (const std::string& media : keywords(answer, "media-default")) {
    if (const auto paper = paper_among(media)) paper_ = *paper;
  }
  cups::lib().ippDelete(answer);
  return {};
}

Result<> DefaultPrinter::not_there(cups::Exchange& exchange, const std::string& named) {
  name_ = named;
  const std::string server = state_->connection.server();
  http_t* http = exchange.http();
  if (!http) return wire_failure(exchange.fault(), server);
  ipp_t* request = cups::lib().ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  cups::lib().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                           cups::lib().cupsUser());
  want(request, {"printer-name"});
  ipp_t* answer = cups::lib().cupsDoRequest(http, request, "/");
  if (!answer) {
    if (const cups::Fault fault = exchange.fault(); fault != cups::Fault::none)
      return wire_failure(fault, server);
  }
  std::vector<std::string> there;
  for (ipp_attribute_t* attribute = cups::lib().ippFindAttribute(answer, "printer-name", IPP_TAG_NAME);
       attribute; attribute = cups::lib().ippFindNextAttribute(answer, "printer-name", IPP_TAG_NAME))
    if (const char* name = cups::lib().ippGetString(attribute, 0, nullptr)) there.emplace_back(name);
  cups::lib().ippDelete(answer);
  // With no printer at all there is nothing that the name could have meant.
  named_missing_ = !there.empty();
  if (!named_missing_) return host::fail(shown_name("Den Drucker " + named + " gibt es nicht"));
  return host::fail(shown_name("Den Drucker " + named + " gibt es nicht (vorhanden: " + few_of(there) + ")"));
}

Result<int> DefaultPrinter::submit(int pdf_fd, const std::string& title) {
  cups::Exchange exchange(state_->connection);
  http_t* http = exchange.http();
  const auto refused = [&] {
    const cups::Fault fault = exchange.fault();
    if (fault != cups::Fault::none)
      return shown_name(cups::fault_text(fault, state_->connection.server()) + "; der Auftrag an " + name_ +
                        " ist abgebrochen.");
    if (cups::lib().cupsLastError() == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS)
      return shown_name("Der Drucker " + name_ + " nimmt keine Aufträge an.");
    const std::string reason = cups::lib().cupsLastErrorString() ? cups::lib().cupsLastErrorString() : "";
    return shown_name("Der Drucker " + name_ + " hat den Auftrag abgelehnt (" + reason + ").");
  };
  if (!http) return host::fail(refused());

  // One request carries the job and its document, read from the file in blocks. The
  // destination's options are the queue's defaults with the user's lpoptions over them,
  // handed on as `lp` hands them on.
  const cups_dest_t& dest = *state_->dest;
  const std::string uri = printer_uri(dest);
  ipp_t* request = new_request(IPP_OP_PRINT_JOB, uri.c_str());
  cups::lib().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  cups::lib().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                           CUPS_FORMAT_PDF);
  cups::lib().cupsEncodeOptions2(request, dest.num_options, dest.options, IPP_TAG_OPERATION);
  cups::lib().cupsEncodeOptions2(request, dest.num_options, dest.options, IPP_TAG_JOB);
  if (lseek(pdf_fd, 0, SEEK_SET) != 0) {
    cups::lib().ippDelete(request);
    return host::fail(shown_name("Die Druckausgabe für " + name_ + " kann nicht gelesen werden."));
  }
  ipp_t* answer = cups::lib().cupsDoIORequest(http, request, resource_of(uri).c_str(), pdf_fd, -1);
  const int job =
      cups::lib().ippGetInteger(cups::lib().ippFindAttribute(answer, "job-id", IPP_TAG_INTEGER), 0);
  if (!answer || cups::lib().cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE || job <= 0) {
    cups::lib().ippDelete(answer);
    return host::fail(refused());
  }
  const char* printer_state = cups::lib().cupsGetOption("printer-state", dest.num_options, dest.options);
  const char* printer_reasons =
      cups::lib().cupsGetOption("printer-state-reasons", dest.num_options, dest.options);
  JobSeen seen;
  seen.state = cups::lib().ippGetInteger(cups::lib().ippFindAttribute(answer, "job-state", IPP_TAG_ENUM), 0);
  seen.reasons = keywords(answer, "job-state-reasons");
  seen.printer_stopped = stopped(printer_state ? std::atoi(printer_state) : 0,
                                 comma_separated(printer_reasons ? printer_reasons : ""));
  cups::lib().ippDelete(answer);
  state_->handed_over = seen;
  return job;
}

JobResult DefaultPrinter::follow(int job) {
  cups::Exchange exchange(state_->connection);
  const std::string number = std::to_string(job);
  const std::string on = "Druckauftrag " + number + " an Drucker " + name_;
  const auto result = [](JobEnd end, const std::string& line) { return JobResult{end, shown_name(line)}; };
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(state_->connection.bound()).count();
  const auto not_yet = [&](const JobSeen& known) {
    const std::string because = known.message.empty() ? "" : " (" + known.message + ")";
    return result(JobEnd::waiting, on + " ist nach " + std::to_string(seconds) + " s noch nicht gedruckt" +
                                       because + "; er bleibt in der Warteschlange.");
  };
  // The job as the server last said it was; the answer to the hand-over is the first look.
  std::optional<JobSeen> known;
  std::optional<JobSeen> seen = std::exchange(state_->handed_over, std::nullopt);
  bool asked_pending = false;

  for (std::chrono::microseconds pause = kFirstPoll;; pause = std::min(pause * 5 / 4, kSlowestPoll)) {
    // The printer's state at the hand-over came with the printer; a job on a printer that
    // works leaves "pending" at once, so only one that stays so asks whether it has stopped.
    if (!seen) seen = ask(exchange, job, /*printer_too=*/asked_pending);
    if (!seen) {
      // When the server has answered before, all that a deadline in the middle of a look
      // says is that the job is not printed yet.
      if (known && exchange.expired()) return not_yet(*known);
      const cups::Fault fault = exchange.fault();
      if (fault != cups::Fault::none)
        return result(JobEnd::lost, cups::fault_text(fault, state_->connection.server()) +
                                        "; ob Druckauftrag " + number +
                                        " gedruckt wurde, ist nicht bekannt.");
      return result(
          JobEnd::lost,
          on + ": der Druckserver gibt keine Auskunft (" +
              std::string(cups::lib().cupsLastErrorString() ? cups::lib().cupsLastErrorString() : "") + ").");
    }
    asked_pending = known.has_value() && seen->state == IPP_JSTATE_PENDING;
    known = std::exchange(seen, std::nullopt);
    const std::string because = known->message.empty() ? "" : " (" + known->message + ")";
    switch (known->state) {
      case IPP_JSTATE_COMPLETED: return result(JobEnd::printed, on + " gedruckt.");
      case IPP_JSTATE_CANCELED: return result(JobEnd::cancelled, on + " wurde abgebrochen.");
      case IPP_JSTATE_ABORTED: {
        std::string why = known->message;
        for (const std::string& reason : known->reasons)
          if (known->message.empty()) why += (why.empty() ? "" : ", ") + reason;
        return result(JobEnd::aborted, on + " ist gescheitert (" + why + ").");
      }
      case IPP_JSTATE_STOPPED:
      case IPP_JSTATE_HELD:
        return result(JobEnd::held, on + " ist angehalten" + because + "; er bleibt in der Warteschlange.");
      default:
        if (known->printer_stopped)
          return result(JobEnd::held, "Der Drucker " + name_ + " ist angehalten; Druckauftrag " + number +
                                          " bleibt in der Warteschlange.");
    }
    if (!exchange.pause(pause)) return not_yet(*known);
  }
}

std::optional<DefaultPrinter::JobSeen> DefaultPrinter::ask(cups::Exchange& exchange, int job,
                                                           bool printer_too) {
  http_t* http = exchange.http();
  if (!http) return std::nullopt;
  const std::string uri = printer_uri(*state_->dest);
  ipp_t* request = new_request(IPP_OP_GET_JOB_ATTRIBUTES, uri.c_str());
  cups::lib().ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
  want(request, {"job-state", "job-state-reasons", "job-printer-state-message"});
  ipp_t* answer = cups::lib().cupsDoRequest(http, request, "/");
  if (!answer || cups::lib().cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    cups::lib().ippDelete(answer);
    return std::nullopt;
  }
  JobSeen seen;
  seen.state = cups::lib().ippGetInteger(cups::lib().ippFindAttribute(answer, "job-state", IPP_TAG_ENUM), 0);
  seen.reasons = keywords(answer, "job-state-reasons");
  const std::vector<std::string> said = keywords(answer, "job-printer-state-message");
  if (!said.empty()) seen.message = said.front();
  cups::lib().ippDelete(answer);
  if (seen.state != IPP_JSTATE_PENDING || !printer_too) return seen;

  // A job waiting on a stopped printer has no reason of its own: the printer's state says it.
  request = new_request(IPP_OP_GET_PRINTER_ATTRIBUTES, uri.c_str());
  want(request, {"printer-state", "printer-state-reasons"});
  answer = cups::lib().cupsDoRequest(http, request, "/");
  if (!answer || cups::lib().cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    cups::lib().ippDelete(answer);
    return std::nullopt;
  }
  seen.printer_stopped = stopped(
      cups::lib().ippGetInteger(cups::lib().ippFindAttribute(answer, "printer-state", IPP_TAG_ENUM), 0),
      keywords(answer, "printer-state-reasons"));
  cups::lib().ippDelete(answer);
  return seen;
}

}  // namespace zanopress
