#include "platform/text_file_writer.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include <system_error>
#include <utility>

#include "platform/runtime_error.h"
#include "platform/write_all.h"

TextFileWriter::TextFileWriter(std::string_view file_name)
    : TextBuffer(kBufferSize), file_name_(file_name) {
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
  // After a failed write nothing follows, so the file has no gap.
  if (!background_ || background_->Wait() == 0) WriteAllBytes(descriptor_, {buffer_.get(), used_});
  background_.reset();
  ::close(descriptor_);
}

void TextFileWriter::WriteDirectly(std::string_view text) {
  int error_code = background_ ? background_->Wait() : 0;
  if (error_code == 0) error_code = WriteAllBytes(descriptor_, text);
  if (error_code != 0) {
    used_ = 0;
    ThrowFileError(FailingOperation::kWriteOutput, file_name_, error_code);
  }
}

void TextFileWriter::WriteBlock(std::string_view text) {
  const std::size_t used = used_;
  used_ = 0;
  WriteDirectly({buffer_.get(), used});
  WriteDirectly(text);
}

bool TextFileWriter::MakeRoom() {
  // A file of more than one buffer: the system copies each full buffer on
  // another thread while the next one fills.
  if (!background_ && !spare_buffer_) {
    spare_buffer_.reset(new char[kBufferSize]);
    try {
      background_ = std::make_unique<BackgroundWriter>(descriptor_);
    } catch (const std::system_error&) {
      // No thread to be had: this one writes.
    }
  }
  const std::size_t used = used_;
  used_ = 0;
  if (!background_) {
    WriteDirectly({buffer_.get(), used});
    return true;
  }
  if (const int error_code = background_->Start({buffer_.get(), used}); error_code != 0) {
    ThrowFileError(FailingOperation::kWriteOutput, file_name_, error_code);
  }
  std::swap(buffer_, spare_buffer_);
  return true;
}

void TextFileWriter::Close() {
  if (descriptor_ < 0) return;
  WriteDirectly({buffer_.get(), used_});
  used_ = 0;
  background_.reset();
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (::close(descriptor) != 0 && errno != EINTR) {
    ThrowFileError(FailingOperation::kCloseOutput, file_name_, errno);
  }
}
