#include "platform/spooled_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/runtime_error.h"
#include "platform/write_all.h"

namespace {

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// Nobody else may read it: it holds the user's input.
int CreateUnnamedFile(const std::string& subject) {
  const std::string folder = TemporaryFolder();
  int descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (descriptor >= 0) return descriptor;
  // A file system without O_TMPFILE: a name that is gone at once.
  std::string name = folder + "/rivlet-spool-XXXXXX";
  descriptor = mkostemp(name.data(), O_CLOEXEC);
  if (descriptor < 0) ThrowFileError(FailingOperation::kCreateOutput, subject, errno);
  unlink(name.c_str());
  return descriptor;
}

}  // namespace

SpooledInput::SpooledInput(std::string name)
    : name_(std::move(name)), descriptor_(CreateUnnamedFile(name_)) {}

SpooledInput::~SpooledInput() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void SpooledInput::Write(std::string_view bytes) {
  if (const int error_code = WriteAllBytes(descriptor_, bytes); error_code != 0) {
    ThrowFileError(FailingOperation::kWriteOutput, name_, error_code);
  }
}

bool SpooledInput::CopyFrom(int descriptor, std::uint64_t limit) {
  constexpr std::size_t kBlockBytes = 1 << 16;
  const std::unique_ptr<char[]> block(new char[kBlockBytes]);
  for (std::uint64_t copied = 0; copied < limit;) {
    const ssize_t count = ::read(descriptor, block.get(), kBlockBytes);
    if (count == 0) return true;
    if (count < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // A descriptor left non-blocking by whoever made it.
        pollfd readable{descriptor, POLLIN, 0};
        poll(&readable, 1, -1);
        continue;
      }
      ThrowFileError(FailingOperation::kReadInput, name_, errno);
    }
    Write({block.get(), static_cast<std::size_t>(count)});
    copied += static_cast<std::uint64_t>(count);
  }
  return false;
}

std::string SpooledInput::Start(std::size_t size) const {
  std::string start(size, '\0');
  std::size_t length = 0;
  while (length < size) {
    const ssize_t count = pread(descriptor_, start.data() + length, size - length,
                                static_cast<off_t>(length));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) ThrowFileError(FailingOperation::kReadInput, name_, errno);
    if (count == 0) break;
    length += static_cast<std::size_t>(count);
  }
  start.resize(length);
  return start;
}

std::unique_ptr<InputFile> SpooledInput::Finish() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  return std::make_unique<InputFile>(descriptor, name_);
}

