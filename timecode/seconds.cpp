#include "timecode/seconds.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "timecode/decimal_time.h"

void CycledSeconds::CountByDigits(CueTime time, double frame_rate, const Retiming& retiming) {
  if (retiming.ChangesTimes()) {
    DecimalDigits units = RetimedUnits(time, frame_rate, 2, retiming);
    const unsigned hundredths = DivideDigits(units, 100);
    LayOut(DivideDigits(units, kCycleSeconds), hundredths);
    cycle_ = 0;
    std::from_chars(units.digits, units.digits + units.length, cycle_);
    return;
  }
  DecimalDigits units = CountWholeUnits(time, frame_rate, 2);
  const unsigned hundredths = DivideDigits(units, 100);
  LayOut(DivideDigits(units, kCycleSeconds), hundredths);
  // Only a frame time comes here. The 11-digit decimal read back as a double:
  // a multiple of 256 is exact in both, and no 11-digit time lies close
  // enough to one to round onto it.
  const double seconds = TimeInSeconds(time.FrameNumber(), frame_rate);
  cycle_ = std::floor(RoundToSignificantDouble(seconds) / kCycleSeconds);
}

char* TenthsText::PutByDigits(char* out) const {
  const bool nearest = retiming_.rounding == TimeRounding::kNearest;
  DecimalDigits units = retiming_.ChangesTimes()
                            ? RetimedUnits(time_, frame_rate_, nearest ? 1 : 2, retiming_)
                            : CountWholeUnits(time_, frame_rate_, 2);
  if (!nearest) DivideDigits(units, 10);  // the hundredths digit is cut
  ShortString text;
  if (units.length < 2) text.Append('0');
  text.Append(units.View());
  CopyBytes(out, text.begin(), text.size());
  return out + text.size();
}

ShortString TimeToSeconds(CueTime time, double frame_rate, SecondsStyle style,
                          const Retiming& retiming) {
  char text[TenthsText::kMostBytes];
  const char* const end = style == SecondsStyle::kSub
                              ? CycledSeconds(time, frame_rate, retiming).PutInto(text)
                              : TenthsText(time, frame_rate, retiming).PutInto(text);
  return ShortString(std::string_view(text, static_cast<std::size_t>(end - text)));
}
