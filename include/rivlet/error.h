#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#pragma GCC visibility push(default)
namespace rivlet {

// What went wrong. The failures of the system carry the run-time error
// numbers that the rivlet program exits with.
enum class ErrorCode : int {
  // The input cannot be converted as asked: not found, not a format Rivlet
  // reads, no frame rate, a byte that cannot be converted, an output that
  // would replace the input, a template without BEGIN...
  refused = 1,
  // Options that this input cannot be converted with, or an option's value
  // that is not one it takes.
  usage = 64,
  file_not_found = 2,
  path_not_found = 3,
  access_denied = 5,
  read_error = 100,
  write_error = 101,
  invalid_number = 106,
  out_of_memory = 203,
};

// The one exception that Rivlet's functions throw. what() is the message as
// rivlet prints it after "rivlet: ", naming the file where there is one.
class Error : public std::runtime_error {
 public:
  Error(ErrorCode code, const std::string& message, std::string file = {},
        std::uint64_t line = 0)
      : std::runtime_error(message), code_(code), file_(std::move(file)), line_(line) {}

  ErrorCode code() const noexcept { return code_; }
  // The file concerned as it was named (an input, an output, a template); empty where none.
  const std::string& file() const noexcept { return file_; }
  // The line of that file, from 1; 0 where no line is known.
  std::uint64_t line() const noexcept { return line_; }

 private:
  ErrorCode code_;
  std::string file_;
  std::uint64_t line_;
};

}  // namespace rivlet
#pragma GCC visibility pop
