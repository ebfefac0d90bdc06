#include "timecode/milliseconds.h"

#include <limits>

#include "timecode/decimal_time.h"

namespace {

constexpr int kMillisecondsDigits = 3;
constexpr std::int64_t kLargestMilliseconds = std::numeric_limits<std::int64_t>::max();

}  // namespace

std::int64_t CountMilliseconds(std::int32_t frame, double frame_rate) {
  const double seconds = TimeInSeconds(frame, frame_rate);
  std::uint64_t whole_milliseconds = 0;
  if (CountWholeUnitsFast(seconds, kMillisecondsDigits, whole_milliseconds)) {
    return static_cast<std::int64_t>(whole_milliseconds);
  }
  const SignificantDigits rounded = RoundToSignificantDigits(seconds);
  std::int64_t milliseconds = 0;
  for (const char digit : rounded.mantissa) milliseconds = milliseconds * 10 + (digit - '0');

  // seconds = mantissa * 10^(exponent - 10), so milliseconds = mantissa * 10^(exponent - 7).
  const int shift = rounded.exponent - (kSignificantDigits - 1) + kMillisecondsDigits;
  for (int cut = shift; cut < 0 && milliseconds > 0; ++cut) milliseconds /= 10;
  for (int zeros = 0; zeros < shift; ++zeros) {
    if (milliseconds > kLargestMilliseconds / 10) return kLargestMilliseconds;
    milliseconds *= 10;
  }
  return milliseconds;
}
