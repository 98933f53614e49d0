#include "platform/zanopress/cups_printer.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstdlib>

#include "platform/cp437/cp437.h"
#include "platform/host/names.h"

namespace zanopress {

struct DefaultPrinter::State {
  std::chrono::seconds timeout;
  http_t* http = nullptr;
  cups_dest_t* dest = nullptr;
  bool timed_out = false;
};

namespace {

// Called by libcups when a wait on the connection runs past the bound: give up, and shut
// the connection, so that libcups's further tries on it fail at once instead of waiting
// out the bound again each.
int give_up(http_t* http, void* data) {
  *static_cast<bool*>(data) = true;
  httpShutdown(http);
  return 0;
}

}  // namespace

std::chrono::seconds print_server_timeout() {
  if (const char* value = std::getenv("ZANOPRESS_TIMEOUT")) {
    char* end = nullptr;
    const long seconds = std::strtol(value, &end, 10);
    if (end != value && *end == '\0' && seconds >= 1 && seconds <= 600) return std::chrono::seconds(seconds);
  }
  return kDefaultTimeout;
}

DefaultPrinter::DefaultPrinter(std::chrono::seconds timeout) : state_(new State{timeout}) {}

DefaultPrinter::~DefaultPrinter() {
  if (state_->dest) cupsFreeDests(1, state_->dest);
  if (state_->http) httpClose(state_->http);
  delete state_;
}

DefaultPrinter::Reach DefaultPrinter::find() {
  server_ = cupsServer();
  const int msec = static_cast<int>(std::chrono::milliseconds(state_->timeout).count());
  state_->http =
      httpConnect2(server_.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, msec, nullptr);
  if (!state_->http) return Reach::no_server;
  // libcups waits twice on a silent connection before it asks the callback: up to a second
  // for the response to begin, then the time set here for its first line. Together they
  // keep to the bound.
  const double bound = static_cast<double>(state_->timeout.count());
  httpSetTimeout(state_->http, std::max(bound - 1, bound / 2), give_up, &state_->timed_out);

  state_->dest = cupsGetNamedDest(state_->http, nullptr, nullptr);
  if (state_->dest) {
    name_ = state_->dest->name;
    return Reach::ok;
  }
  if (state_->timed_out) return Reach::no_answer;
  if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) return Reach::no_server;
  // A name from the environment that the server does not know.
  for (const char* variable : {"LPDEST", "PRINTER"}) {
    const char* value = std::getenv(variable);
    if (value && *value && std::string_view(value) != "lp") {
      name_ = value;
      return Reach::unknown_printer;
    }
  }
  return Reach::no_default;
}

int DefaultPrinter::submit(std::string_view pdf, const std::string& title, std::string& message) {
  http_t* http = state_->http;
  const char* name = state_->dest->name;
  const std::string shown = host::shown_name(name_);
  const auto refused = [&](int job) {
    const std::string reason = host::shown_name(cupsLastErrorString() ? cupsLastErrorString() : "");
    if (job > 0) cupsCancelJob2(http, name, job, 0);
    if (state_->timed_out)
      message = std::string("Der Druckserver antwortet nicht; der Auftrag an "_cp437) + shown +
                std::string(" ist abgebrochen."_cp437);
    else if (cupsLastError() == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS)
      message = std::string("Der Drucker "_cp437) + shown + std::string(" nimmt keine Aufträge an."_cp437);
    else
      message = std::string("Der Drucker "_cp437) + shown +
                std::string(" hat den Auftrag abgelehnt ("_cp437) + reason + ").";
    return 0;
  };

  const int job = cupsCreateJob(http, name, title.c_str(), state_->dest->num_options, state_->dest->options);
  if (job == 0) return refused(0);
  if (cupsStartDocument(http, name, job, title.c_str(), CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE)
    return refused(job);
  if (cupsWriteRequestData(http, pdf.data(), pdf.size()) != HTTP_STATUS_CONTINUE) {
    cupsFinishDocument(http, name);
    return refused(job);
  }
  if (cupsFinishDocument(http, name) != IPP_STATUS_OK) return refused(job);
  return job;
}

}  // namespace zanopress
