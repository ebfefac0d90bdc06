#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/short_string.h"
#include "platform/input_file.h"

// Reads a text file line by line through a large buffer. A line ends at CR, LF
// or CR LF; a Ctrl-Z ends the input; a line longer than the reader's longest
// line keeps that many bytes and the rest of it is skipped. A UTF-8 byte order
// mark at the very start is not part of the first line. Failures throw
// RuntimeError.
class TextFileReader final {
 public:
  static constexpr char kEndOfFileMark = 26;  // Ctrl-Z
  static constexpr std::size_t kBufferBytes = 1 << 16;
  // The longest line that the dialogue holds (a ShortString), and that batch
  // mode keeps too.
  static constexpr std::size_t kDialogueLineBytes = ShortString::kCapacity;

  // Reads the open file, which must outlive the reader; readers of one file
  // do not disturb one another. The reader reads blocks of at least
  // buffer_bytes. Lines are kept up to longest_line bytes.
  explicit TextFileReader(const InputFile& file, std::size_t buffer_bytes = kBufferBytes,
                          std::size_t longest_line = kDialogueLineBytes);
  // Opens the named file for this reader alone.
  explicit TextFileReader(std::string_view file_name);
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // The next line, cut to 255 characters when the longest line is longer.
  void ReadLine(ShortString& line);
  // The next line without copying it where possible: a view into the buffer
  // when the line lies whole in it, else a view of the reader's own copy. The
  // view stays valid until the next read; AtEnd() leaves it intact. Inline:
  // every line of every input comes through here.
  std::string_view ReadLineView() {
    // Nearly every line lies whole in the buffer, and the byte after its end is
    // there too: AtEnd() then looks at that byte without refilling under the view.
    const char* const start = buffer_.get() + position_;
    const char* const stop = buffer_.get() + length_;
    if (!stopped_by_end_mark_ && start != stop) {
      const char* const cursor = FindLineStop(start, stop);
      if (stop - cursor >= 3 && *cursor != kEndOfFileMark) {
        const bool crlf = cursor[0] == '\r' && cursor[1] == '\n';
        position_ = static_cast<std::size_t>(cursor - buffer_.get()) + (crlf ? 2 : 1);
        const auto length = static_cast<std::size_t>(cursor - start);
        return {start, std::min(length, longest_line_)};
      }
    }
    return ReadLineAcrossBlocks();
  }
  // Calls visit(line, line_start, is_last) for each line that begins before
  // end, from where the reader stands, until visit returns false or the input
  // ends; line is a view that lasts for the call.
  template <typename Visit>
  void ForEachLineBefore(std::uint64_t end, Visit&& visit) {
    while (Offset() < end) {
      const std::uint64_t line_start = Offset();
      const std::string_view line = ReadLineView();
      const bool is_last = AtEnd();
      if (!visit(line, line_start, is_last) || is_last) return;
    }
  }
  // The bytes that the buffer holds from where the reader stands, for a
  // reader that takes several lines at once where they lie whole in it;
  // empty once a Ctrl-Z has ended the input. Valid until the next read.
  std::string_view Buffered() const {
    if (stopped_by_end_mark_) return {};
    return {buffer_.get() + position_, length_ - position_};
  }
  // Steps past the first count bytes of Buffered(), which end a line.
  void Pass(std::size_t count) { position_ += count; }
  // Copies the next count bytes as they stand into out, with no regard for
  // line stops or a Ctrl-Z: for a binary format. Fewer only where the input
  // ends; returns how many.
  std::size_t ReadBytes(char* out, std::size_t count);
  // The first CR, LF or Ctrl-Z in [from, to), or to.
  static const char* FindLineStop(const char* from, const char* to) {
    const char* no_note = nullptr;
    return FindLineStopNoting(from, to, '\r', no_note);
  }
  // The same, and first_also set to the first also before the stop where it
  // is null: a reader finds a byte that splits a line in the same pass as the
  // line's end. Sixty-four bytes at a time where the machine has SSE2 (byte
  // by byte, MicroDVD into SubRip takes 1.4 times the instructions and 1.24
  // times as long).
  static const char* FindLineStopNoting(const char* from, const char* to, char also,
                                        const char*& first_also);
  // The same byte by byte, on every machine: what the wide search must agree with.
  static const char* FindLineStopNotingPlain(const char* from, const char* to, char also,
                                             const char*& first_also);
  // True when nothing is left to read: known right after each read.
  bool AtEnd() {
    if (stopped_by_end_mark_ || !Fill()) return true;
    stopped_by_end_mark_ = buffer_[position_] == kEndOfFileMark;
    return stopped_by_end_mark_;
  }
  bool StartsWithByteOrderMark() const { return starts_with_byte_order_mark_; }
  // Where in the file the next line begins.
  std::uint64_t Offset() const { return block_offset_ + position_; }
  // The file read; not after Close.
  const InputFile& File() const { return *file_; }
  std::size_t LongestLine() const { return longest_line_; }
  // Reads nothing more; a file of its own is closed.
  void Close();

 private:
  void TakeByteOrderMark();
  // True when a byte is ready at position_; reads the next block when the
  // buffer is used up.
  bool Fill() { return position_ < length_ || Refill(); }
  bool Refill();
  // Steps past the line stop at position_: a CR LF is one stop, a Ctrl-Z ends the input.
  void PassLineStop();
  // The general case: the line, or its end, runs past the bytes in the buffer.
  std::string_view ReadLineAcrossBlocks();

  std::unique_ptr<InputFile> own_file_;
  const InputFile* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t longest_line_ = kDialogueLineBytes;
  // A line that does not lie whole in the buffer.
  std::string spill_;
  // Where in the file the buffer's block begins.
  std::uint64_t block_offset_ = 0;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool file_exhausted_ = false;
  bool stopped_by_end_mark_ = false;
  bool starts_with_byte_order_mark_ = false;
};
