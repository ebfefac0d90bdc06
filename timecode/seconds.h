#pragma once

#include <algorithm>
#include <array>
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
  // A time counted already, below 2^63 hundredths.
  static CycledSeconds FromHundredths(std::uint64_t hundredths) {
    CycledSeconds seconds;
    seconds.SetFromHundredths(hundredths);
    return seconds;
  }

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

  CycledSeconds() = default;

  // Moved or rounded times: by integers for milliseconds, else by their digits.
  void CountRetimed(CueTime time, double frame_rate, const Retiming& retiming);
  // Times past the fast count, by their digits.
  void CountByDigits(CueTime time, double frame_rate);
  void SetFromHundredths(std::uint64_t hundredths) {
    const std::uint64_t whole_seconds = hundredths / 100;
    // Signed, as its conversion is one instruction: the count is below 2^63.
    cycle_ = static_cast<double>(static_cast<std::int64_t>(whole_seconds / kCycleSeconds));
    LayOut(static_cast<unsigned>(whole_seconds % kCycleSeconds),
           static_cast<unsigned>(hundredths - whole_seconds * 100));
  }
  // seconds_in_cycle below 256, hundredths below 100.
  void LayOut(unsigned seconds_in_cycle, unsigned hundredths) {
    const std::uint64_t seconds = kSecondsTexts[seconds_in_cycle];
    const auto fraction_at = static_cast<unsigned>(seconds >> 32);
    text_ = (seconds & UINT32_MAX) | DigitPair(hundredths) << fraction_at;
    length_ = fraction_at / 8 + 2;
  }

  // For each second of a cycle, its digits and the point, the first character
  // lowest, and above them the bit where the hundredths go.
  static constexpr std::array<std::uint64_t, kCycleSeconds> kSecondsTexts = [] {
    std::array<std::uint64_t, kCycleSeconds> texts{};
    for (unsigned second = 0; second < kCycleSeconds; ++second) {
      std::uint64_t text = 0;
      unsigned at = 0;
      for (unsigned place = 100; place > 0; place /= 10) {
        if (second >= place || place == 1) {
          text |= std::uint64_t{'0' + second / place % 10} << at;
          at += 8;
        }
      }
      texts[second] = text | std::uint64_t{'.'} << at | std::uint64_t{at + 8} << 32;
    }
    return texts;
  }();

  std::uint64_t text_ = 0;  // the first character lowest
  std::size_t length_ = 0;
  double cycle_ = 0;
};

inline CycledSeconds::CycledSeconds(CueTime time, double frame_rate, const Retiming& retiming) {
  std::uint64_t hundredths = 0;
  if (!retiming.ChangesTime(time) && CountWholeUnitsFast(time, frame_rate, 2, hundredths)) {
    SetFromHundredths(hundredths);
  } else if (retiming.ChangesTime(time)) {
    CountRetimed(time, frame_rate, retiming);
  } else {
    CountByDigits(time, frame_rate);
  }
}

// The frame times below 100 hours of a conversion that no retiming changes,
// counted in hundredths as the clocks count them; the rate and the retiming
// are looked at once. Empty for any other conversion.
using ShortFrameHundredths = FrameUnitCounter<100, std::uint64_t{100} * 3600 * 100>;
inline ShortFrameHundredths ShortFrameHundredthsOf(double frame_rate, const Retiming& retiming) {
  return retiming.ChangesTimes() ? ShortFrameHundredths() : ShortFrameHundredths(frame_rate);
}

// The kSub times of one conversion, made once by a writer: a frame time below
// 100 hours that no retiming changes takes a short path inline, the rest
// CycledSeconds' own. Either way the text and the cycle are CycledSeconds'.
class StyledSeconds {
 public:
  StyledSeconds(double frame_rate, const Retiming& retiming = {})
      : frame_rate_(frame_rate), retiming_(retiming),
        hundredths_(ShortFrameHundredthsOf(frame_rate, retiming)) {}

  CycledSeconds operator()(CueTime time) const {
    std::uint64_t hundredths = 0;
    if (time.IsFrame() && time.FrameShift() == 0 &&
        hundredths_.Count(time.FrameNumber(), hundredths)) {
      return CycledSeconds::FromHundredths(hundredths);
    }
    return PastShortPath(time);
  }

 private:
  CycledSeconds PastShortPath(CueTime time) const;

  double frame_rate_;
  Retiming retiming_;
  ShortFrameHundredths hundredths_;
};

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
    // Cut to tenths at once: the hundredths with their last digit cut.
    std::uint64_t tenths = 0;
    if (!retiming_.ChangesTime(time_) && CountWholeUnitsFast(time_, frame_rate_, 1, tenths) &&
        tenths < kEightDigitsLimit) {
      return PutEightDigits(out, static_cast<std::uint32_t>(tenths));
    }
    return retiming_.ChangesTime(time_) ? PutRetimed(out) : PutByDigits(out);
  }

 private:
  static constexpr std::uint64_t kEightDigitsLimit = 100000000;

  // Moved or rounded times: by integers for milliseconds, else by their digits.
  char* PutRetimed(char* out) const;
  // Times past the fast count, by their digits.
  char* PutByDigits(char* out) const;

  friend class StyledTenths;

  // Tenths below kEightDigitsLimit, at least two digits.
  static char* PutEightDigits(char* out, std::uint32_t tenths) {
    const std::uint64_t digits = EightDigitValues(tenths);
    // Leading zeros go, but two digits always stay (zero, with no bit set, counts eight).
    const unsigned leading_zeros =
        std::min(static_cast<unsigned>(std::countr_zero(digits)) / 8, 6U);
    std::uint64_t word = (digits + 0x3030303030303030) >> (8 * leading_zeros);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    std::memcpy(out, &word, sizeof word);
    return out + 8 - leading_zeros;
  }

  CueTime time_;
  double frame_rate_;
  Retiming retiming_;
};

// The kMpl times of one conversion, made once by a writer, as StyledSeconds
// makes the kSub ones: the tenths are the short path's hundredths with their
// last digit cut. Either way the text is TenthsText's.
class StyledTenths {
 public:
  StyledTenths(double frame_rate, const Retiming& retiming = {})
      : frame_rate_(frame_rate), retiming_(retiming),
        hundredths_(ShortFrameHundredthsOf(frame_rate, retiming)) {}

  // The text of one time, as a part for TextBuffer.
  class Text {
   public:
    Text(const StyledTenths& tenths, CueTime time) : tenths_(tenths), time_(time) {}
    std::size_t MostBytes() const { return TenthsText::kMostBytes; }
    // Stores the text at out, which has MostBytes() of room; returns its end.
    char* PutInto(char* out) const {
      std::uint64_t hundredths = 0;
      if (time_.IsFrame() && time_.FrameShift() == 0 &&
          tenths_.hundredths_.Count(time_.FrameNumber(), hundredths)) {
        // Below 100 hours: far fewer than eight digits of tenths.
        return TenthsText::PutEightDigits(out, static_cast<std::uint32_t>(hundredths / 10));
      }
      return TenthsText(time_, tenths_.frame_rate_, tenths_.retiming_).PutInto(out);
    }

   private:
    const StyledTenths& tenths_;
    CueTime time_;
  };

  Text operator()(CueTime time) const { return Text(*this, time); }

 private:
  double frame_rate_;
  Retiming retiming_;
  ShortFrameHundredths hundredths_;
};
