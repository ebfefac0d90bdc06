#include "timecode/seconds.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/digit_pairs.h"
#include "timecode/decimal_time.h"

namespace {

constexpr unsigned kSubSonicCycleSeconds = 256;

// Texts of up to eight characters are built in a register, the first character
// lowest, and stored as one word: the copy into the result then loads what a
// single store wrote, where loads over many byte stores would stall.
ShortString WordText(std::uint64_t word, std::size_t length) {
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  char text[sizeof word];
  std::memcpy(text, &word, sizeof word);
  ShortString result(std::string_view(text, sizeof text));
  result.Truncate(length);
  return result;
}

constexpr std::uint32_t kWordDigitsLimit = 100000000;

// The digits of value (below kWordDigitsLimit) without leading zeros, for WordText.
std::uint64_t DigitsWord(std::uint32_t value, std::size_t& length) {
  // Two digits a step, from the last: each pair is more significant than the
  // ones before it, so it goes first.
  std::uint64_t word = 0;
  length = 0;
  for (; value >= 100; value /= 100) {
    word = word << 16 | DigitPair(value % 100);
    length += 2;
  }
  if (value >= 10) {
    length += 2;
    return word << 16 | DigitPair(value);
  }
  length += 1;
  return word << 8 | std::uint64_t{'0' + value};
}

ShortString LayOutCycleSeconds(unsigned cycle_seconds, unsigned hundredths) {
  std::size_t length = 0;
  std::uint64_t word = DigitsWord(cycle_seconds, length);
  const std::uint64_t fraction = std::uint64_t{'.'} | DigitPair(hundredths) << 8;
  word |= fraction << (8 * length);
  return WordText(word, length + 3);
}

ShortString LayOutTenths(std::uint64_t tenths) {
  if (tenths < kWordDigitsLimit) {
    std::size_t length = 0;
    std::uint64_t word = DigitsWord(static_cast<std::uint32_t>(tenths), length);
    if (tenths < 10) {
      word = word << 8 | '0';
      ++length;
    }
    return WordText(word, length);
  }
  char text[24];
  const char* const text_end = std::to_chars(text, text + sizeof text, tenths).ptr;
  return ShortString(std::string_view(text, static_cast<std::size_t>(text_end - text)));
}

// The text of a count of hundredths, or of tenths for kMpl, given as digits.
ShortString LayOutUnits(DecimalDigits& units, bool in_cycles) {
  if (in_cycles) {
    const unsigned hundredths_left = DivideDigits(units, 100);
    return LayOutCycleSeconds(DivideDigits(units, kSubSonicCycleSeconds), hundredths_left);
  }
  ShortString text;
  if (units.length < 2) text.Append('0');
  text.Append(units.View());
  return text;
}

}  // namespace

ShortString TimeToSeconds(CueTime time, double frame_rate, SecondsStyle style,
                          const Retiming& retiming) {
  const bool in_cycles = style == SecondsStyle::kSub;
  if (retiming.ChangesTimes()) {
    const bool nearest = retiming.rounding == TimeRounding::kNearest;
    DecimalDigits units = RetimedUnits(time, frame_rate, in_cycles || !nearest ? 2 : 1, retiming);
    if (!in_cycles && !nearest) DivideDigits(units, 10);  // the hundredths digit is cut
    return LayOutUnits(units, in_cycles);
  }
  std::uint64_t hundredths = 0;
  if (CountWholeUnitsFast(time, frame_rate, 2, hundredths)) {
    if (in_cycles) {
      return LayOutCycleSeconds(static_cast<unsigned>(hundredths / 100 % kSubSonicCycleSeconds),
                                static_cast<unsigned>(hundredths % 100));
    }
    return LayOutTenths(hundredths / 10);
  }
  DecimalDigits units = CountWholeUnits(time, frame_rate, 2);
  if (!in_cycles) DivideDigits(units, 10);  // the hundredths digit is cut
  return LayOutUnits(units, in_cycles);
}

double TimeToSecondsCycle(CueTime time, double frame_rate, const Retiming& retiming) {
  if (retiming.ChangesTimes()) {
    DecimalDigits units = RetimedUnits(time, frame_rate, 2, retiming);
    DivideDigits(units, 100 * kSubSonicCycleSeconds);
    double cycle = 0;
    std::from_chars(units.digits, units.digits + units.length, cycle);
    return cycle;
  }
  std::uint64_t hundredths = 0;
  if (CountWholeUnitsFast(time, frame_rate, 2, hundredths)) {
    return static_cast<double>(hundredths / (100 * kSubSonicCycleSeconds));
  }
  // Only a frame time comes here.
  const double seconds = TimeInSeconds(time.FrameNumber(), frame_rate);
  // The 11-digit decimal read back as a double: a multiple of 256 is exact in
  // both, and no 11-digit time lies close enough to one to round onto it.
  return std::floor(RoundToSignificantDouble(seconds) / kSubSonicCycleSeconds);
}
