#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

// Ends the program with exit code 1 after a refusal of the dialogue: the message
// (possibly empty) is written to the console, with a line end when ends_line.
class Refusal : public std::exception {
 public:
  explicit Refusal(std::string message, bool ends_line = true)
      : message_(std::move(message)), ends_line_(ends_line) {}

  // A refusal of what stands at a line of a file (a byte that cannot be
  // converted, a malformed record), "file: line N: problem", for a caller
  // that shows where.
  static Refusal AtLine(std::string file, std::uint64_t line, std::string_view problem) {
    Refusal refusal(file + ": line " + std::to_string(line) + ": " + std::string(problem));
    refusal.file_ = std::move(file);
    refusal.line_ = line;
    return refusal;
  }

  const std::string& Message() const { return message_; }
  bool EndsLine() const { return ends_line_; }
  // Empty and 0 unless made by AtLine.
  const std::string& File() const { return file_; }
  std::uint64_t Line() const { return line_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
  bool ends_line_;
  std::string file_;
  std::uint64_t line_ = 0;
};
