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
  const DecimalDigits digits = CountWholeUnits(seconds, kMillisecondsDigits);
  std::int64_t milliseconds = 0;
  for (const char digit : digits.View()) {
    if (milliseconds > (kLargestMilliseconds - (digit - '0')) / 10) return kLargestMilliseconds;
    milliseconds = milliseconds * 10 + (digit - '0');
  }
  return milliseconds;
}
