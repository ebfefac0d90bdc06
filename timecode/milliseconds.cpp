#include "timecode/milliseconds.h"

#include "timecode/decimal_time.h"

namespace {

constexpr int kMillisecondsDigits = 3;

std::int64_t CountRetimedMilliseconds(CueTime time, double frame_rate,
                                      const Retiming& retiming) {
  std::uint64_t whole_milliseconds = 0;
  if (time.IsFrame() && CountRetimedFrameUnitsFast(time, frame_rate, kMillisecondsDigits,
                                                   retiming, whole_milliseconds)) {
    return static_cast<std::int64_t>(whole_milliseconds);
  }
  return SaturatedCount(RetimedUnits(time, frame_rate, kMillisecondsDigits, retiming));
}

}  // namespace

std::int64_t CountMilliseconds(CueTime time, double frame_rate, const Retiming& retiming) {
  if (retiming.ChangesTime(time)) return CountRetimedMilliseconds(time, frame_rate, retiming);
  std::uint64_t whole_milliseconds = 0;
  if (CountWholeUnitsFast(time, frame_rate, kMillisecondsDigits, whole_milliseconds)) {
    return static_cast<std::int64_t>(whole_milliseconds);
  }
  return SaturatedCount(CountWholeUnits(time, frame_rate, kMillisecondsDigits));
}
