#include "platform/text_file_writer.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/runtime_error.h"
#include "platform/write_all.h"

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

void TextFileWriter::WriteDirectly(std::string_view text) {
  if (const int error_code = WriteAllBytes(descriptor_, text); error_code != 0) {
    ThrowFileError(FailingOperation::kWriteOutput, file_name_, error_code);
  }
}

void TextFileWriter::Flush() {
  const std::string_view buffered(buffer_.get(), used_);
  used_ = 0;
  WriteDirectly(buffered);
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
