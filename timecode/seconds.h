#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/cue.h"
#include "common/digit_pairs.h"
#include "common/short_string.h"
#include "timecode/decimal_time.h"
#include "timecode/retiming.h"

// How a time is written as a count, named after the format that writes it so.
enum class SecondsStyle {
  kSub,  // the seconds within a 256-second cycle with two decimals ("44.48")
  kMpl,  // the whole tenths of a second, at least two digits ("3004", "04")
};

// The time as seconds text in the style, cut, never rounded up, unless the
// retiming rounds to the unit the style shows. For a frame time at
// frame_rate, throws std::invalid_argument unless frame_rate is positive and
// finite.
ShortString TimeToSeconds(CueTime time, double frame_rate, SecondsStyle style,
                          const Retiming& retiming = {});

// A time in the kSub style, as a part for TextFileWriter, with the 256-second
// cycle it falls in (0 for the first 256 seconds). The cycle is taken from the
// same rounded time as the text, so a time shown as "0.00" always opens a new
// cycle. Throws as TimeToSeconds.
class CycledSeconds {
 public:
  // The text is at most "255.99", kept as one word that is stored whole.
  static constexpr std::size_t kMostBytes = 8;

  CycledSeconds(CueTime time, double frame_rate, const Retiming& retiming = {});

  // A double: tiny rates give cycles far beyond any integer's range.
  double Cycle() const { return cycle_; }
  std::size_t MostBytes() const { return kMostBytes; }
  char* PutInto(char* out) const {
    std::uint64_t word = text_;
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    std::memcpy(out, &word, sizeof word);
    return out + length_;
  }

 private:
  static constexpr unsigned kCycleSeconds = 256;

  // Retimed times and those past the fast count, by their digits.
  [[gnu::noinline]] void CountByDigits(CueTime time, double frame_rate, const Retiming& retiming);
  // seconds_in_cycle below 256, hundredths below 100.
  void LayOut(unsigned seconds_in_cycle, unsigned hundredths) {
    // Three digits, the first lowest, shifted down past the leading zeros.
    const unsigned leading_zeros = (seconds_in_cycle < 10 ? 1 : 0) + (seconds_in_cycle < 100 ? 1 : 0);
    std::uint64_t word = std::uint64_t{'0' + seconds_in_cycle / 100} |
                         DigitPair(seconds_in_cycle % 100) << 8;
    word >>= 8 * leading_zeros;
    const unsigned digits = 3 - leading_zeros;
    text_ = word | (std::uint64_t{'.'} | DigitPair(hundredths) << 8) << (8 * digits);
    length_ = digits + 3;
  }

  std::uint64_t text_;  // the first character lowest
  std::size_t length_;
  double cycle_;
};

inline CycledSeconds::CycledSeconds(CueTime time, double frame_rate, const Retiming& retiming) {
  std::uint64_t hundredths = 0;
  if (retiming.ChangesTimes() || !CountWholeUnitsFast(time, frame_rate, 2, hundredths)) {
    CountByDigits(time, frame_rate, retiming);
    return;
  }
  const std::uint64_t whole_seconds = hundredths / 100;
  cycle_ = static_cast<double>(whole_seconds / kCycleSeconds);
  LayOut(static_cast<unsigned>(whole_seconds % kCycleSeconds),
         static_cast<unsigned>(hundredths - whole_seconds * 100));
}

// A time in the kMpl style, as a part for TextFileWriter: the text is made
// right in the writer's buffer. Throws as TimeToSeconds.
class TenthsText {
 public:
  // As TimeToSeconds, huge times keep their first 255 digits.
  static constexpr std::size_t kMostBytes = ShortString::kCapacity;

  TenthsText(CueTime time, double frame_rate, const Retiming& retiming = {})
      : time_(time), frame_rate_(frame_rate), retiming_(retiming) {}
  std::size_t MostBytes() const { return kMostBytes; }
  // Stores the text at out, which has MostBytes() of room; returns its end.
  char* PutInto(char* out) const {
    std::uint64_t hundredths = 0;
    // Up to here the tenths fit 32 bits; a frame time's fast count always does.
    constexpr std::uint64_t kFastHundredthsLimit = (std::uint64_t{UINT32_MAX} + 1) * 10;
    if (retiming_.ChangesTimes() || !CountWholeUnitsFast(time_, frame_rate_, 2, hundredths) ||
        hundredths >= kFastHundredthsLimit) {
      return PutByDigits(out);
    }
    const auto tenths = static_cast<std::uint32_t>(hundredths / 10);
    if (tenths < 10) {
      PutTwoDigits(out, tenths);
      return out + 2;
    }
    return PutDecimal(out, tenths);
  }

 private:
  // Retimed times and those past the fast count, by their digits.
  [[gnu::noinline]] char* PutByDigits(char* out) const;

  CueTime time_;
  double frame_rate_;
  Retiming retiming_;
};
