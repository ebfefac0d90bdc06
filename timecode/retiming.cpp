#include "timecode/retiming.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace {

constexpr std::int64_t kLargestCount = std::numeric_limits<std::int64_t>::max();

DecimalDigits DigitsOf(std::uint64_t count) {
  DecimalDigits digits;
  digits.length = static_cast<std::size_t>(
      std::to_chars(digits.digits, digits.digits + DecimalDigits::kCapacity, count).ptr -
      digits.digits);
  return digits;
}

void IncrementDigits(DecimalDigits& number) {
  for (std::size_t i = number.length; i-- > 0;) {
    if (number.digits[i] != '9') {
      ++number.digits[i];
      return;
    }
    number.digits[i] = '0';
  }
  std::memmove(number.digits + 1, number.digits, number.length);
  number.digits[0] = '1';
  ++number.length;
}

// The whole units of 10^-decimals of a non-negative time in seconds, rounded as asked. Halves
// are decided on the 11 significant digits: the digit after the unit is 5 or more.
DecimalDigits RoundedUnits(double seconds, int decimals, TimeRounding rounding) {
  if (rounding == TimeRounding::kCut) return CountWholeUnits(seconds, decimals);
  DecimalDigits units = CountWholeUnits(seconds, decimals + 1);
  if (DivideDigits(units, 10) >= 5) IncrementDigits(units);
  return units;
}

// The time of a frame as the renderers take it, moved; never negative.
double ShiftedSeconds(CueTime time, double frame_rate, std::int64_t shift_milliseconds) {
  double seconds = 0;
  if (time.IsFrame()) {
    seconds = RoundToSignificantDouble(TimeInSeconds(time.FrameNumber(), frame_rate));
  } else if (time.MillisecondCount() > 0) {
    seconds = static_cast<double>(time.MillisecondCount()) / 1000;
  }
  seconds += static_cast<double>(shift_milliseconds) / 1000;
  if (!(seconds > 0)) return 0;
  return std::min(seconds, std::numeric_limits<double>::max());
}

}  // namespace

DecimalDigits RetimedUnits(CueTime time, double frame_rate, int decimals,
                           const Retiming& retiming) {
  if (time.IsFrame()) {
    return RoundedUnits(ShiftedSeconds(time, frame_rate, retiming.ShiftOf(time)), decimals,
                        retiming.rounding);
  }
  // Whole milliseconds stay exact: integer arithmetic only.
  std::int64_t milliseconds = 0;
  if (__builtin_add_overflow(time.MillisecondCount(), retiming.shift_milliseconds,
                             &milliseconds)) {
    milliseconds = retiming.shift_milliseconds > 0 ? kLargestCount : 0;
  }
  if (milliseconds <= 0) return DigitsOf(0);
  const auto total = static_cast<std::uint64_t>(milliseconds);
  const auto step = static_cast<std::uint64_t>(kWholePowersOfTen[static_cast<std::size_t>(3 - decimals)]);
  const bool rounds_up = retiming.rounding == TimeRounding::kNearest && total % step * 2 >= step;
  return DigitsOf(total / step + (rounds_up ? 1 : 0));
}

bool CountRetimedFrameUnitsFast(CueTime time, double frame_rate, int decimals,
                                const Retiming& retiming, std::uint64_t& units) {
  const std::int64_t shift_milliseconds = retiming.ShiftOf(time);
  double seconds = TimeInSeconds(time.FrameNumber(), frame_rate);
  // Unmoved, the 11-digit time read back as a double rounds to the same 11
  // digits again: its units are those of the time itself.
  if (shift_milliseconds != 0) {
    if (seconds != 0) {
      // The quotient of two exact doubles is the double nearest to the
      // 11-digit time, which reading its digits back gives.
      std::int64_t significand = 0;
      std::size_t scale = 0;
      if (!(seconds >= 1 && seconds < kPowersOfTen[kSignificantDigits - 1]) ||
          !RoundToSignificand(seconds, significand, scale)) {
        return false;
      }
      seconds = static_cast<double>(significand) / kPowersOfTen[scale];
    }
    // As ShiftedSeconds moves it; below 10^10 seconds the sum stays finite.
    seconds += static_cast<double>(shift_milliseconds) / 1000;
    if (!(seconds > 0)) seconds = 0;
  }
  if (retiming.rounding == TimeRounding::kCut) return CountWholeUnitsFast(seconds, decimals, units);
  std::uint64_t finer_units = 0;
  if (!CountWholeUnitsFast(seconds, decimals + 1, finer_units)) return false;
  units = finer_units / 10 + (finer_units % 10 >= 5 ? 1 : 0);
  return true;
}

std::int64_t RetimedFrame(CueTime time, double frame_rate, double output_rate,
                          std::int64_t shift_milliseconds) {
  shift_milliseconds += time.FrameShift();
  if (time.IsFrame() && shift_milliseconds == 0 && output_rate == frame_rate) {
    return std::max(time.FrameNumber(), 0);
  }
  if (!IsUsableFrameRate(output_rate)) RefuseFrameRate();
  // Not from the 11-digit time: its rounding, scaled by the rate, could move an
  // exact half (750 frames at 23.976 are 937.5 at 29.97) off the half.
  double frames = 0;
  if (time.IsFrame()) {
    const double seconds = TimeInSeconds(time.FrameNumber(), frame_rate) +
                           static_cast<double>(shift_milliseconds) / 1000;
    frames = seconds > 0 ? seconds * output_rate : 0;
  } else {
    // Milliseconds times the rate, then divided: an exact half of a frame
    // (20 ms at 25) stays a half, and goes up.
    const double milliseconds =
        static_cast<double>(std::max<std::int64_t>(time.MillisecondCount(), 0)) +
        static_cast<double>(shift_milliseconds);
    frames = milliseconds > 0 ? milliseconds * output_rate / 1000 : 0;
  }
  frames = std::min(frames, std::numeric_limits<double>::max());
  // The nearest whole frame from the tenths, as RoundedUnits rounds.
  std::uint64_t tenths = 0;
  if (CountWholeUnitsFast(frames, 1, tenths)) {
    return static_cast<std::int64_t>(tenths / 10 + (tenths % 10 >= 5 ? 1 : 0));
  }
  return SaturatedCount(RoundedUnits(frames, 0, TimeRounding::kNearest));
}

std::int64_t SaturatedCount(const DecimalDigits& digits) {
  std::int64_t count = 0;
  for (const char digit : digits.View()) {
    if (count > (kLargestCount - (digit - '0')) / 10) return kLargestCount;
    count = count * 10 + (digit - '0');
  }
  return count;
}
