#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <utility>

#include "platform/runtime_error.h"

InputFile::InputFile(std::string_view file_name) : name_(file_name) {
  // Non-blocking open, so a FIFO without a writer cannot hang the program.
  descriptor_ = open(name_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor_ < 0) ThrowFileError(FailingOperation::kOpenInput, name_, errno);
  TakeOpenFile();
}

InputFile::InputFile(int descriptor, std::string name)
    : name_(std::move(name)), descriptor_(descriptor) {
  TakeOpenFile();
}

void InputFile::TakeOpenFile() {
  struct stat info {};
  if (fstat(descriptor_, &info) != 0) {
    const int error_code = errno;
    ::close(descriptor_);
    ThrowFileError(FailingOperation::kOpenInput, name_, error_code);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(descriptor_);
    throw RuntimeError(RuntimeErrorNumber::kAccessDenied, FailingOperation::kOpenInput, name_,
                       "not a regular file");
  }
  device_ = info.st_dev;
  inode_ = info.st_ino;
  size_ = static_cast<std::uint64_t>(info.st_size);
}

InputFile::~InputFile() { ::close(descriptor_); }

std::size_t InputFile::ReadAt(char* buffer, std::size_t size, std::uint64_t offset) const {
  ssize_t count;
  do {
    count = ::pread(descriptor_, buffer, size, static_cast<off_t>(offset));
  } while (count < 0 && errno == EINTR);
  if (count < 0) ThrowFileError(FailingOperation::kReadInput, name_, errno);
  return static_cast<std::size_t>(count);
}

bool InputFile::IsSameFileAs(std::string_view file_name) const {
  struct stat info {};
  const std::string name(file_name);
  return stat(name.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
}
