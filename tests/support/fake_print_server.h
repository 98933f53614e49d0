// A print server that misbehaves, for the tests of waiting and of failures: it listens on a
// unix socket of the test's choosing and treats every connection the same way.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class FakePrintServer {
 public:
  enum class Manner {
    silent,   // takes the connection and the request, never answers
    trickle,  // the headers of an IPP answer, then one byte every half second
    closes,   // reads the request and closes the connection
    garbage,  // answers with bytes that are no HTTP
    not_ipp,  // a well-formed HTTP answer that holds a web page
    // a print server with one printer, "zan", that takes a job as number 7 and says that it is
    // printing; from its second look at the job on it answers no more
    stalls_while_printing,
  };

  // Listens at `socket_path`; throws std::runtime_error when it cannot.
  FakePrintServer(const std::string& socket_path, Manner manner);
  // Closes every connection and stops.
  ~FakePrintServer();
  FakePrintServer(const FakePrintServer&) = delete;
  FakePrintServer& operator=(const FakePrintServer&) = delete;

 private:
  void accept_loop();
  void serve(int connection);
  // The manner of a print server: answers each request in IPP.
  void answer_as_printer(int connection);

  Manner manner_;
  int listener_ = -1;
  std::mutex mutex_;
  std::condition_variable stopping_;
  bool stop_ = false;
  int job_looks_ = 0;
  std::vector<int> connections_;
  std::vector<std::thread> servers_;
  std::thread acceptor_;
};

}  // namespace test_support
