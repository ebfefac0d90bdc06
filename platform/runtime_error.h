#pragma once

#include <exception>
#include <string>
#include <string_view>

// The run-time error numbers that end the program; each is also the exit code.
enum class RuntimeErrorNumber : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kReadError = 100,
  kWriteError = 101,
  kInvalidNumericFormat = 106,
  kHeapOverflow = 203,
};

// Where a run-time error came from; each has its own fixed code location in the report.
enum class FailingOperation {
  kOpenInput,
  kReadInput,
  kCreateOutput,
  kWriteOutput,
  kCloseOutput,
  kReadFrameRate,
  kAllocate,
};

// Ends the program with "Runtime error N at SSSS:OOOO." on the console, a line
// naming the file and the system's reason on standard error, and exit code N.
class RuntimeError : public std::exception {
 public:
  RuntimeError(RuntimeErrorNumber number, FailingOperation operation, std::string subject,
               std::string reason);

  int Number() const { return static_cast<int>(number_); }
  std::string_view CodeLocation() const;
  // The file (or typed text) concerned, and what went wrong with it.
  const std::string& Subject() const { return subject_; }
  const std::string& Reason() const { return reason_; }
  // "Runtime error N at SSSS:OOOO."
  std::string ReportLine() const;
  const char* what() const noexcept override { return reason_.c_str(); }

 private:
  RuntimeErrorNumber number_;
  FailingOperation operation_;
  std::string subject_;
  std::string reason_;
};

// The run-time error for a failed system call on a file, from its errno value.
[[noreturn]] void ThrowFileError(FailingOperation operation, std::string_view file_name,
                                 int error_code);
