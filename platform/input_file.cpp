#include "platform/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/refusal.h"
#include "platform/runtime_error.h"

namespace {

// What an open descriptor that is no regular file gives, such as a pipe.
class DescriptorStream final : public ByteStream {
 public:
  DescriptorStream(int descriptor, std::string name)
      : descriptor_(descriptor), name_(std::move(name)) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t count = ::read(descriptor_, buffer, size);
      if (count >= 0) return static_cast<std::size_t>(count);
      if (errno == EINTR) continue;
      if (errno != EAGAIN) ThrowFileError(FailingOperation::kReadInput, name_, errno);
      // A descriptor left non-blocking by whoever made it.
      pollfd readable{descriptor_, POLLIN, 0};
      poll(&readable, 1, -1);
    }
  }

 private:
  int descriptor_;
  std::string name_;
};

}  // namespace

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

InputFile::InputFile(std::unique_ptr<ByteStream> stream, std::string name)
    : name_(std::move(name)), stream_(std::move(stream)) {}

std::unique_ptr<InputFile> InputFile::StandardInput(std::string name) {
  struct stat info {};
  if (fstat(STDIN_FILENO, &info) != 0) ThrowFileError(FailingOperation::kOpenInput, name, errno);
  if (!S_ISREG(info.st_mode)) {
    return std::make_unique<InputFile>(std::make_unique<DescriptorStream>(STDIN_FILENO, name),
                                       name);
  }
  // A copy of the descriptor, as the input closes its own; both share the position.
  const int descriptor = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (descriptor < 0) ThrowFileError(FailingOperation::kOpenInput, name, errno);
  const off_t position = lseek(descriptor, 0, SEEK_CUR);
  auto input = std::make_unique<InputFile>(descriptor, std::move(name));
  if (position > 0) {
    input->start_ = static_cast<std::uint64_t>(position);
    input->size_ -= std::min(input->size_, input->start_);
  }
  return input;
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

InputFile::~InputFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::size_t InputFile::ReadAt(char* buffer, std::size_t size, std::uint64_t offset) const {
  if (stream_) return ReadStreamAt(buffer, size, offset);
  ssize_t count;
  do {
    count = ::pread(descriptor_, buffer, size, static_cast<off_t>(start_ + offset));
  } while (count < 0 && errno == EINTR);
  if (count < 0) ThrowFileError(FailingOperation::kReadInput, name_, errno);
  return static_cast<std::size_t>(count);
}

std::size_t InputFile::ReadStreamAt(char* buffer, std::size_t size, std::uint64_t offset) const {
  if (offset < kKeptStreamBytes) {
    KeepStreamUpTo(
        static_cast<std::size_t>(std::min<std::uint64_t>(offset + size, kKeptStreamBytes)));
    if (offset >= kept_.size()) return 0;
    const std::size_t count = std::min(size, kept_.size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, kept_.data() + offset, count);
    return count;
  }
  KeepStreamUpTo(kKeptStreamBytes);
  if (stream_ended_ && offset >= streamed_) return 0;
  if (offset != streamed_) {
    throw Refusal(name_ + ": a stream cannot be read again past its first " +
                  std::to_string(kKeptStreamBytes >> 10) + " KiB");
  }
  const std::size_t count = stream_->Read(buffer, size);
  streamed_ += count;
  stream_ended_ = count == 0;
  return count;
}

void InputFile::KeepStreamUpTo(std::size_t size) const {
  while (kept_.size() < size && !stream_ended_) {
    const std::size_t kept = kept_.size();
    kept_.resize(size);
    const std::size_t count = stream_->Read(kept_.data() + kept, size - kept);
    kept_.resize(kept + count);
    streamed_ += count;
    stream_ended_ = count == 0;
  }
}

std::uint64_t InputFile::Size() const {
  if (!stream_) return size_;
  return stream_ended_ && streamed_ <= kKeptStreamBytes ? streamed_ : UINT64_MAX;
}

bool InputFile::IsSameFileAs(std::string_view file_name) const {
  if (stream_) return false;
  struct stat info {};
  const std::string name(file_name);
  return stat(name.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
}
