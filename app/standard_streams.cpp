#include "app/standard_streams.h"

#include <poll.h>
#include <rivlet/error.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Short writes and interrupted calls are retried, and a descriptor that
// would block is waited for. Returns 0, or the errno value of the failure.
int WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = write(descriptor, bytes.data(), bytes.size());
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd waiting{descriptor, POLLOUT, 0};
      poll(&waiting, 1, -1);
    } else {
      return count < 0 ? errno : EIO;
    }
  }
  return 0;
}

// The run-time error of a failed write, by its errno value.
rivlet::ErrorCode WriteErrorCode(int error_code) {
  switch (error_code) {
    case EACCES:
    case EPERM:
      return rivlet::ErrorCode::access_denied;
    case ENOMEM:
      return rivlet::ErrorCode::out_of_memory;
    default:
      return rivlet::ErrorCode::write_error;
  }
}

}  // namespace

void WriteToStandardOutput(std::string_view text) {
  if (const int error_code = WriteAll(STDOUT_FILENO, text); error_code != 0) {
    const std::string name = "standard output";
    throw rivlet::Error(WriteErrorCode(error_code), name + ": " + std::strerror(error_code), name);
  }
}

void WriteToStandardError(std::string_view text) { WriteAll(STDERR_FILENO, text); }

void WriteErrorLine(std::string_view text) {
  WriteToStandardError("rivlet: " + std::string(text) + "\n");
}

void InputWarnings::SetInputName(std::string input_name) {
  input_name_ = std::move(input_name);
}

void InputWarnings::Warn(std::string_view message) {
  WriteErrorLine(input_name_ + ": " + std::string(message));
}
