#include "platform/text_file_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kBufferSize = TextFileReader::kBufferBytes;

constexpr std::array<bool, 256> MakeLineStopTable() {
  std::array<bool, 256> table{};
  table['\r'] = true;
  table['\n'] = true;
  table[static_cast<unsigned char>(TextFileReader::kEndOfFileMark)] = true;
  return table;
}
constexpr std::array<bool, 256> kStopsLine = MakeLineStopTable();

bool StopsLine(char c) { return kStopsLine[static_cast<unsigned char>(c)]; }

}  // namespace

// All three stops are control characters, which text rarely holds: sixty-four
// bytes at a time, more than nearly every subtitle line, so that the loop
// seldom takes a turn that the branch predictor cannot foresee, are tested for
// also and for any byte below a blank, and only such bytes are looked up.
// [from, to) runs to the end of the buffer, so the byte loop only sees the
// last few bytes of each block.
const char* TextFileReader::FindLineStopNoting(const char* from, const char* to, char also,
                                               const char*& first_also) {
#if defined(__SSE2__)
  const __m128i last_control = _mm_set1_epi8(' ' - 1);
  const __m128i also_bytes = _mm_set1_epi8(also);
  const auto candidates_among = [last_control, also_bytes](const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(bytes, last_control), bytes),
                                       _mm_cmpeq_epi8(bytes, also_bytes))));
  };
  while (to - from >= 64) {
    std::uint64_t candidates =
        candidates_among(from) | candidates_among(from + 16) << 16 |
        std::uint64_t{candidates_among(from + 32) | candidates_among(from + 48) << 16} << 32;
    for (; candidates != 0; candidates &= candidates - 1) {
      const char* const candidate = from + std::countr_zero(candidates);
      if (StopsLine(*candidate)) return candidate;
      if (*candidate == also && first_also == nullptr) first_also = candidate;
    }
    from += 64;
  }
#endif
  return FindLineStopNotingPlain(from, to, also, first_also);
}

const char* TextFileReader::FindLineStopNotingPlain(const char* from, const char* to, char also,
                                                    const char*& first_also) {
  for (; from != to && !StopsLine(*from); ++from) {
    if (*from == also && first_also == nullptr) first_also = from;
  }
  return from;
}


TextFileReader::TextFileReader(const InputFile& file, std::size_t buffer_bytes,
                               std::size_t longest_line)
    : file_(&file),
      buffer_(new char[std::max(buffer_bytes, kBufferSize)]),
      capacity_(std::max(buffer_bytes, kBufferSize)),
      longest_line_(longest_line) {
  TakeByteOrderMark();
}

TextFileReader::TextFileReader(std::string_view file_name)
    : own_file_(std::make_unique<InputFile>(file_name)),
      file_(own_file_.get()),
      buffer_(new char[kBufferSize]),
      capacity_(kBufferSize) {
  TakeByteOrderMark();
}

void TextFileReader::TakeByteOrderMark() {
  if (Fill() && length_ >= 3 && std::string_view(buffer_.get(), 3) == "\xEF\xBB\xBF") {
    starts_with_byte_order_mark_ = true;
    position_ = 3;
  }
}

TextFileReader::~TextFileReader() = default;

void TextFileReader::Close() {
  file_ = nullptr;
  own_file_.reset();
}

bool TextFileReader::Refill() {
  if (file_exhausted_ || file_ == nullptr) return false;
  const std::uint64_t next_offset = block_offset_ + length_;
  const std::size_t size = kBufferSize;
  // Read after what the buffer holds while there is room.
  const bool appended = size <= capacity_ - length_;
  const std::size_t count = file_->ReadAt(buffer_.get() + (appended ? length_ : 0), size, next_offset);
  if (count == 0) {
    file_exhausted_ = true;
    return false;
  }
  if (!appended) {
    block_offset_ = next_offset;
    position_ = 0;
    length_ = 0;
  }
  length_ += count;
  return true;
}

std::size_t TextFileReader::ReadBytes(char* out, std::size_t count) {
  std::size_t copied = 0;
  while (copied < count && Fill()) {
    const std::size_t part = std::min(count - copied, length_ - position_);
    std::copy_n(buffer_.get() + position_, part, out + copied);
    position_ += part;
    copied += part;
  }
  return copied;
}

void TextFileReader::ReadLine(ShortString& line) { line.Assign(ReadLineView()); }

std::string_view TextFileReader::ReadLineAcrossBlocks() {
  spill_.clear();
  while (!stopped_by_end_mark_ && Fill()) {
    const char* const start = buffer_.get() + position_;
    const char* const stop = buffer_.get() + length_;
    const char* const cursor = FindLineStop(start, stop);
    // Past the longest line nothing is kept, which skips the rest of a long line.
    const std::size_t room = longest_line_ - std::min(spill_.size(), longest_line_);
    spill_.append(start, std::min(static_cast<std::size_t>(cursor - start), room));
    position_ = static_cast<std::size_t>(cursor - buffer_.get());
    if (cursor == stop) continue;
    PassLineStop();
    return spill_;
  }
  return spill_;
}

void TextFileReader::PassLineStop() {
  const char stop = buffer_[position_];
  if (stop == kEndOfFileMark) {
    stopped_by_end_mark_ = true;
    return;
  }
  ++position_;
  if (stop == '\r' && Fill() && buffer_[position_] == '\n') ++position_;
}
