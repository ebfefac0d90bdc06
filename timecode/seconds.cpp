#include "timecode/seconds.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "timecode/decimal_time.h"

namespace {

constexpr unsigned kSubSonicCycleSeconds = 256;

void AppendNumber(ShortString& text, std::uint64_t number) {
  char digits[24];
  const char* const digits_end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  text.Append(std::string_view(digits, static_cast<std::size_t>(digits_end - digits)));
}

ShortString LayOutCycleSeconds(unsigned cycle_seconds, unsigned hundredths) {
  ShortString text;
  AppendNumber(text, cycle_seconds);
  text.Append('.');
  text.Append(static_cast<char>('0' + hundredths / 10));
  text.Append(static_cast<char>('0' + hundredths % 10));
  return text;
}

}  // namespace

ShortString FrameToSeconds(std::int32_t frame, double frame_rate, std::string_view style_tag) {
  const double seconds = TimeInSeconds(frame, frame_rate);
  const bool in_cycles = style_tag == "sub";
  std::uint64_t hundredths = 0;
  if (CountWholeUnitsFast(seconds, 2, hundredths)) {
    if (in_cycles) {
      return LayOutCycleSeconds(static_cast<unsigned>(hundredths / 100 % kSubSonicCycleSeconds),
                                static_cast<unsigned>(hundredths % 100));
    }
    ShortString text;
    if (hundredths < 100) text.Append('0');
    AppendNumber(text, hundredths / 10);
    return text;
  }
  DecimalDigits time = CountHundredths(seconds);
  if (in_cycles) {
    const unsigned hundredths_left = DivideDigits(time, 100);
    return LayOutCycleSeconds(DivideDigits(time, kSubSonicCycleSeconds), hundredths_left);
  }
  DivideDigits(time, 10);  // the hundredths digit is cut
  ShortString text;
  if (time.length < 2) text.Append('0');
  text.Append(time.View());
  return text;
}

double FrameToSecondsCycle(std::int32_t frame, double frame_rate) {
  const double seconds = TimeInSeconds(frame, frame_rate);
  std::uint64_t hundredths = 0;
  if (CountWholeUnitsFast(seconds, 2, hundredths)) {
    return static_cast<double>(hundredths / (100 * kSubSonicCycleSeconds));
  }
  // The 11-digit decimal read back as a double: a multiple of 256 is exact in
  // both, and no 11-digit time lies close enough to one to round onto it.
  char text[32];
  const char* const text_end = std::to_chars(text, text + sizeof text, seconds,
                                             std::chars_format::scientific, kSignificantDigits - 1)
                                   .ptr;
  double rounded = std::numeric_limits<double>::infinity();  // rounded past the largest double
  std::from_chars(text, text_end, rounded);
  return std::floor(rounded / kSubSonicCycleSeconds);
}
