#include "app/standard_streams.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/runtime_error.h"

namespace {

// The errno value of the failed write, or 0 when everything was written.
int WriteAll(int descriptor, std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t count = write(descriptor, text.data() + written, text.size() - written);
    if (count > 0) {
      written += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      return count < 0 ? errno : EIO;
    }
  }
  return 0;
}

}  // namespace

void WriteToStandardOutput(std::string_view text) {
  if (const int error_code = WriteAll(STDOUT_FILENO, text); error_code != 0) {
    ThrowFileError(FailingOperation::kWriteOutput, "standard output", error_code);
  }
}

void WriteToStandardError(std::string_view text) { WriteAll(STDERR_FILENO, text); }

void WriteErrorLine(std::string_view text) {
  WriteToStandardError("rivlet: " + std::string(text) + "\n");
}
