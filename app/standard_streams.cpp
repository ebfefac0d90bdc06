#include "app/standard_streams.h"

#include <unistd.h>

#include <string>

#include "platform/runtime_error.h"
#include "platform/write_all.h"

void WriteToStandardOutput(std::string_view text) {
  if (const int error_code = WriteAllBytes(STDOUT_FILENO, text); error_code != 0) {
    ThrowFileError(FailingOperation::kWriteOutput, "standard output", error_code);
  }
}

void WriteToStandardError(std::string_view text) { WriteAllBytes(STDERR_FILENO, text); }

void WriteErrorLine(std::string_view text) {
  WriteToStandardError("rivlet: " + std::string(text) + "\n");
}

void InputWarnings::Warn(std::string_view message) {
  const std::lock_guard lock(lines_);
  WriteErrorLine(input_name_ + ": " + std::string(message));
}
