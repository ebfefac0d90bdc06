#include "platform/spooled_input.h"

#include <fcntl.h>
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

std::unique_ptr<InputFile> SpooledInput::Finish() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  return std::make_unique<InputFile>(descriptor, name_);
}
