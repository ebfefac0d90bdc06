#include "platform/text_file_writer.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/runtime_error.h"

TextFileWriter::TextFileWriter(std::string_view file_name)
    : file_name_(file_name), buffer_(new char[kBufferSize]) {
  // Opening a FIFO waits for its reader, and a signal may cut that wait short.
  do {
    descriptor_ =
        open(file_name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  } while (descriptor_ < 0 && errno == EINTR);
  if (descriptor_ < 0) ThrowFileError(FailingOperation::kCreateOutput, file_name_, errno);
}

TextFileWriter::~TextFileWriter() {
  if (descriptor_ < 0) return;
  // Unwinding from a failure: keep as much as was written, report nothing more.
  try {
    Flush();
  } catch (const RuntimeError&) {
  }
  ::close(descriptor_);
}

void TextFileWriter::WriteLarge(std::string_view text) {
  Flush();
  while (text.size() > kBufferSize) {
    std::memcpy(buffer_.get(), text.data(), kBufferSize);
    used_ = kBufferSize;
    Flush();
    text.remove_prefix(kBufferSize);
  }
  std::memcpy(buffer_.get(), text.data(), text.size());
  used_ = text.size();
}

void TextFileWriter::Flush() {
  std::size_t done = 0;
  while (done < used_) {
    const ssize_t count = ::write(descriptor_, buffer_.get() + done, used_ - done);
    if (count <= 0) {
      if (count < 0 && errno == EINTR) continue;
      const int error_code = count < 0 ? errno : EIO;
      used_ = 0;
      ThrowFileError(FailingOperation::kWriteOutput, file_name_, error_code);
    }
    done += static_cast<std::size_t>(count);
  }
  used_ = 0;
}

void TextFileWriter::Close() {
  if (descriptor_ < 0) return;
  Flush();
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (::close(descriptor) != 0 && errno != EINTR) {
    ThrowFileError(FailingOperation::kCloseOutput, file_name_, errno);
  }
}
