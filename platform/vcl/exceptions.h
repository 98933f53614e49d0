// The class library's errors. An error that nothing handles ends the program with the error
// report (error_report.h).
#pragma once

#include <exception>
#include <string>

#include "platform/vcl/classes.h"

namespace vcl {

class Exception : public TObject, public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* ClassName() const override { return "Exception"; }
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The printer object cannot do what it was asked, such as finding the default printer.
class EPrinter : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EPrinter"; }
};

// Memory is exhausted; the report shows a std::bad_alloc as this class.
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Speicher reicht nicht aus") {}
  const char* ClassName() const override { return "EOutOfMemory"; }
};

}  // namespace vcl
