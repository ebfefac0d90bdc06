#include "platform/text_file_reader.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime_error.h"

namespace {

constexpr std::size_t kBufferSize = 1 << 18;
constexpr char kEndOfFileMark = 26;  // Ctrl-Z

constexpr std::array<bool, 256> MakeLineStopTable() {
  std::array<bool, 256> table{};
  table['\r'] = true;
  table['\n'] = true;
  table[static_cast<unsigned char>(kEndOfFileMark)] = true;
  return table;
}
constexpr std::array<bool, 256> kStopsLine = MakeLineStopTable();

}  // namespace

TextFileReader::TextFileReader(std::string_view file_name)
    : file_name_(file_name), buffer_(new char[kBufferSize]) {
  // Non-blocking open, so a FIFO without a writer cannot hang the program.
  descriptor_ = open(file_name_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor_ < 0) ThrowFileError(FailingOperation::kOpenInput, file_name_, errno);
  struct stat info {};
  if (fstat(descriptor_, &info) != 0) {
    const int error_code = errno;
    Close();
    ThrowFileError(FailingOperation::kOpenInput, file_name_, error_code);
  }
  if (!S_ISREG(info.st_mode)) {
    Close();
    throw RuntimeError(RuntimeErrorNumber::kAccessDenied, FailingOperation::kOpenInput, file_name_,
                       "not a regular file");
  }
  device_ = info.st_dev;
  inode_ = info.st_ino;
  if (Fill() && length_ >= 3 && std::string_view(buffer_.get(), 3) == "\xEF\xBB\xBF") {
    starts_with_byte_order_mark_ = true;
    position_ = 3;
  }
}

TextFileReader::~TextFileReader() { Close(); }

void TextFileReader::Close() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
    descriptor_ = -1;
  }
}

bool TextFileReader::Fill() {
  if (position_ < length_) return true;
  if (file_exhausted_ || descriptor_ < 0) return false;
  ssize_t count;
  do {
    count = ::read(descriptor_, buffer_.get(), kBufferSize);
  } while (count < 0 && errno == EINTR);
  if (count < 0) ThrowFileError(FailingOperation::kReadInput, file_name_, errno);
  position_ = 0;
  length_ = static_cast<std::size_t>(count);
  if (count == 0) file_exhausted_ = true;
  return count > 0;
}

bool TextFileReader::AtEnd() {
  if (stopped_by_end_mark_ || !Fill()) return true;
  if (buffer_[position_] == kEndOfFileMark) stopped_by_end_mark_ = true;
  return stopped_by_end_mark_;
}

void TextFileReader::ReadLine(ShortString& line) {
  line.Clear();
  while (!stopped_by_end_mark_ && Fill()) {
    const char* const start = buffer_.get() + position_;
    const char* const stop = buffer_.get() + length_;
    const char* cursor = start;
    while (cursor != stop && !kStopsLine[static_cast<unsigned char>(*cursor)]) ++cursor;
    // Past 255 characters Append keeps nothing, which skips the rest of a long line.
    line.Append(std::string_view(start, static_cast<std::size_t>(cursor - start)));
    position_ = static_cast<std::size_t>(cursor - buffer_.get());
    if (cursor == stop) continue;
    if (*cursor == kEndOfFileMark) {
      stopped_by_end_mark_ = true;
      return;
    }
    ++position_;
    if (*cursor == '\r' && Fill() && buffer_[position_] == '\n') ++position_;
    return;
  }
}

bool TextFileReader::IsSameFileAs(std::string_view file_name) const {
  struct stat info {};
  const std::string name(file_name);
  return stat(name.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
}
