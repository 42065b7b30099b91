// The base of the program's own error kinds.
//
// An error carries its message text and the place in the source where it was
// raised; the last-resort error report names both. Message texts are shown to
// users exactly as stored.
#pragma once

#include <source_location>
#include <stdexcept>
#include <string>

namespace platform {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message,
                     std::source_location where = std::source_location::current())
      : std::runtime_error(message), where_(where) {}

  std::string Message() const { return what(); }
  // The error kind's name as reports show it ("ENotValid").
  virtual const char* ClassName() const noexcept { return "Exception"; }
  const std::source_location& Where() const noexcept { return where_; }

 private:
  std::source_location where_;
};

}  // namespace platform
