#include "timecode/milliseconds.h"

#include <limits>

#include "timecode/decimal_time.h"

namespace {

constexpr int kMillisecondsDigits = 3;
constexpr std::int64_t kLargestMilliseconds = std::numeric_limits<std::int64_t>::max();

}  // namespace

std::int64_t CountMilliseconds(CueTime time, double frame_rate) {
  std::uint64_t whole_milliseconds = 0;
  if (CountWholeUnitsFast(time, frame_rate, kMillisecondsDigits, whole_milliseconds)) {
    return static_cast<std::int64_t>(whole_milliseconds);
  }
  const DecimalDigits digits = CountWholeUnits(time, frame_rate, kMillisecondsDigits);
  std::int64_t milliseconds = 0;
  for (const char digit : digits.View()) {
    if (milliseconds > (kLargestMilliseconds - (digit - '0')) / 10) return kLargestMilliseconds;
    milliseconds = milliseconds * 10 + (digit - '0');
  }
  return milliseconds;
}
