#include "timecode/seconds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "timecode/decimal_time.h"

namespace {

// The units of 10^-decimals seconds (decimals 0 to 3) of a moved or rounded
// time, the same count as RetimedUnits gives, without digits: a millisecond
// time by integers, a frame time by the fast counts; false where only
// RetimedUnits can give them, as where the move overflows (it saturates).
bool RetimedUnitsFast(CueTime time, double frame_rate, int decimals, const Retiming& retiming,
                      std::uint64_t& units) {
  if (time.IsFrame()) {
    return CountRetimedFrameUnitsFast(time, frame_rate, decimals, retiming, units);
  }
  std::int64_t milliseconds = 0;
  if (__builtin_add_overflow(time.MillisecondCount(), retiming.shift_milliseconds, &milliseconds)) {
    return false;
  }
  const auto total = static_cast<std::uint64_t>(std::max<std::int64_t>(milliseconds, 0));
  const auto step =
      static_cast<std::uint64_t>(kWholePowersOfTen[static_cast<std::size_t>(3 - decimals)]);
  const bool rounds_up = retiming.rounding == TimeRounding::kNearest && total % step * 2 >= step;
  units = total / step + (rounds_up ? 1 : 0);
  return true;
}

}  // namespace

void CycledSeconds::CountRetimed(CueTime time, double frame_rate, const Retiming& retiming) {
  std::uint64_t hundredths = 0;
  if (RetimedUnitsFast(time, frame_rate, 2, retiming, hundredths)) {
    SetFromHundredths(hundredths);
    return;
  }
  DecimalDigits units = RetimedUnits(time, frame_rate, 2, retiming);
  const unsigned hundredths_left = DivideDigits(units, 100);
  LayOut(DivideDigits(units, kCycleSeconds), hundredths_left);
  cycle_ = 0;
  std::from_chars(units.digits, units.digits + units.length, cycle_);
}

void CycledSeconds::CountByDigits(CueTime time, double frame_rate) {
  DecimalDigits units = CountWholeUnits(time, frame_rate, 2);
  const unsigned hundredths = DivideDigits(units, 100);
  LayOut(DivideDigits(units, kCycleSeconds), hundredths);
  // Only a frame time comes here. The 11-digit decimal read back as a double:
  // a multiple of 256 is exact in both, and no 11-digit time lies close
  // enough to one to round onto it.
  const double seconds = TimeInSeconds(time.FrameNumber(), frame_rate);
  cycle_ = std::floor(RoundToSignificantDouble(seconds) / kCycleSeconds);
}

CycledSeconds StyledSeconds::PastShortPath(CueTime time) const {
  return CycledSeconds(time, frame_rate_, retiming_);
}

namespace {

// The text of a count of tenths given as digits: at least two, as huge times
// are in TimeToSeconds, their first 255.
char* PutTenthsDigits(char* out, const DecimalDigits& tenths) {
  ShortString text;
  if (tenths.length < 2) text.Append('0');
  text.Append(tenths.View());
  CopyBytes(out, text.begin(), text.size());
  return out + text.size();
}

}  // namespace

char* TenthsText::PutRetimed(char* out) const {
  const bool nearest = retiming_.rounding == TimeRounding::kNearest;
  const int decimals = nearest ? 1 : 2;
  std::uint64_t units = 0;
  if (RetimedUnitsFast(time_, frame_rate_, decimals, retiming_, units)) {
    const std::uint64_t tenths = nearest ? units : units / 10;  // the hundredths digit is cut
    if (tenths < kEightDigitsLimit) return PutEightDigits(out, static_cast<std::uint32_t>(tenths));
    return std::to_chars(out, out + kMostBytes, tenths).ptr;
  }
  DecimalDigits tenths = RetimedUnits(time_, frame_rate_, decimals, retiming_);
  if (!nearest) DivideDigits(tenths, 10);
  return PutTenthsDigits(out, tenths);
}

char* TenthsText::PutByDigits(char* out) const {
  DecimalDigits tenths = CountWholeUnits(time_, frame_rate_, 2);
  DivideDigits(tenths, 10);  // the hundredths digit is cut
  return PutTenthsDigits(out, tenths);
}

ShortString TimeToSeconds(CueTime time, double frame_rate, SecondsStyle style,
                          const Retiming& retiming) {
  char text[TenthsText::kMostBytes];
  const char* const end = style == SecondsStyle::kSub
                              ? CycledSeconds(time, frame_rate, retiming).PutInto(text)
                              : TenthsText(time, frame_rate, retiming).PutInto(text);
  return ShortString(std::string_view(text, static_cast<std::size_t>(end - text)));
}
