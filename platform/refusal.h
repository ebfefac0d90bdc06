#pragma once

#include <exception>
#include <string>

// Ends the program with exit code 1 after a refusal of the dialogue: the message
// (possibly empty) is written to the console, with a line end when ends_line.
class Refusal : public std::exception {
 public:
  explicit Refusal(std::string message, bool ends_line = true)
      : message_(std::move(message)), ends_line_(ends_line) {}

  const std::string& Message() const { return message_; }
  bool EndsLine() const { return ends_line_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
  bool ends_line_;
};
