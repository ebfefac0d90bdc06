#include "timecode/clock.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#include "common/copy_bytes.h"
#include "common/digit_pairs.h"
#include "timecode/decimal_time.h"

namespace {

// Ten characters at out: the base tail and the digit of the milliseconds
// that the millisecond styles append.
void PutTail(char* out, unsigned minutes, unsigned seconds, unsigned thousandths, char separator) {
  out[0] = ':';
  PutTwoDigits(out + 1, minutes);
  out[3] = ':';
  PutTwoDigits(out + 4, seconds);
  out[6] = separator;
  PutTwoDigits(out + 7, thousandths / 10);
  out[9] = static_cast<char>('0' + thousandths % 10);
}

// Any hours, given as decimal digits without leading zeros, cut to 255
// characters in all, since the hours of an absurd time can fill them on their
// own. Returns the end of the text.
char* PutClock(char* out, std::string_view hours, unsigned minutes, unsigned seconds,
               unsigned thousandths, ClockLayout layout, bool whole_hours = false) {
  char* const start = out;
  if (layout.last_hour_digit_only && !whole_hours) {
    *out++ = hours.back();
  } else {
    if (hours.size() < 2 && !layout.last_hour_digit_only) *out++ = '0';
    CopyBytes(out, hours.data(), hours.size());
    out += hours.size();
  }
  PutTail(out, minutes, seconds, thousandths, layout.separator);
  out += kClockTailLength + layout.tail_change;
  return start +
         std::min<std::size_t>(static_cast<std::size_t>(out - start), ShortString::kCapacity);
}

// Below it, the whole seconds fit in 32 bits.
constexpr std::uint64_t kFastHundredthsLimit = 100000000000;

// Millisecond times below this are split as integers; the digits serve the rest.
constexpr std::int64_t kLargestFastMilliseconds = std::int64_t{1} << 53;

// PutUnitsClock for one unit, whose divisions become multiplications.
template <std::uint64_t kUnit>
char* PutClockOfUnits(char* out, std::uint64_t units, ClockLayout layout, bool whole_hours) {
  constexpr auto thousandths_per_unit = static_cast<unsigned>(1000 / kUnit);
  const std::uint64_t whole_seconds = units / kUnit;
  const auto thousandths = static_cast<unsigned>(units - whole_seconds * kUnit) * thousandths_per_unit;
  if (std::endian::native == std::endian::little && !layout.last_hour_digit_only &&
      whole_seconds <= std::numeric_limits<std::uint32_t>::max()) {
    // The digits of the hours before their last two, then the fixed-width
    // clock of the rest, in 32 bits: no hours text to make and copy.
    const auto short_seconds = static_cast<std::uint32_t>(whole_seconds);
    const std::uint32_t leading_hours = short_seconds / (100 * 3600);
    if (leading_hours > 0) out = PutDecimal(out, leading_hours);
    return PutSecondsClock(out, short_seconds - leading_hours * (100 * 3600), thousandths, layout);
  }
  const auto seconds = static_cast<unsigned>(whole_seconds % 60);
  const auto minutes = static_cast<unsigned>(whole_seconds / 60 % 60);
  const std::uint64_t hours = whole_seconds / 3600;
  char hours_text[24];
  const char* const hours_end = std::to_chars(hours_text, hours_text + sizeof hours_text, hours).ptr;
  return PutClock(out,
                  std::string_view(hours_text, static_cast<std::size_t>(hours_end - hours_text)),
                  minutes, seconds, thousandths, layout, whole_hours);
}

// A moved or rounded time: by integers for milliseconds, else by its digits.
char* PutRetimedClock(char* out, CueTime time, double frame_rate, ClockLayout layout,
                      const Retiming& retiming) {
  const bool nearest = retiming.rounding == TimeRounding::kNearest;
  const int decimals = nearest ? layout.shown_decimals : 2;
  const auto unit = static_cast<unsigned>(kWholePowersOfTen[static_cast<std::size_t>(decimals)]);
  const auto thousandths_per_unit =
      static_cast<unsigned>(kWholePowersOfTen[static_cast<std::size_t>(3 - decimals)]);
  // A millisecond time that a reader gave, as nearly every one is: the same
  // integer count as RetimedUnits, split without going through its digits.
  std::int64_t milliseconds = 0;
  if (!time.IsFrame() &&
      !__builtin_add_overflow(time.MillisecondCount(), retiming.shift_milliseconds,
                              &milliseconds) &&
      milliseconds < kLargestFastMilliseconds) {
    const auto total = static_cast<std::uint64_t>(std::max<std::int64_t>(milliseconds, 0));
    const std::uint64_t step = thousandths_per_unit;
    const bool rounds_up = nearest && total % step * 2 >= step;
    return PutUnitsClock(out, total / step + (rounds_up ? 1 : 0), decimals, layout, nearest);
  }
  DecimalDigits units = RetimedUnits(time, frame_rate, decimals, retiming);
  const unsigned thousandths = DivideDigits(units, unit) * thousandths_per_unit;
  const unsigned whole_seconds = DivideDigits(units, 60);
  const unsigned minutes = DivideDigits(units, 60);
  // Players read the hours of a SubStation time whole.
  return PutClock(out, units.View(), minutes, whole_seconds, thousandths, layout, nearest);
}

// Times past the fast path's reach: any hours, by their digits.
char* PutLongClock(char* out, CueTime time, double frame_rate, ClockLayout layout) {
  std::uint64_t hundredths = 0;
  if (CountWholeUnitsFast(time, frame_rate, 2, hundredths) && hundredths < kFastHundredthsLimit) {
    const auto whole_seconds = static_cast<std::uint32_t>(hundredths / 100);
    const auto fraction = static_cast<unsigned>(hundredths - std::uint64_t{whole_seconds} * 100);
    char hours_text[16];
    const char* const hours_end =
        std::to_chars(hours_text, hours_text + sizeof hours_text, whole_seconds / 3600).ptr;
    return PutClock(out,
                    std::string_view(hours_text, static_cast<std::size_t>(hours_end - hours_text)),
                    whole_seconds / 60 % 60, whole_seconds % 60, fraction * 10, layout);
  }
  DecimalDigits units = CountWholeUnits(time, frame_rate, 2);
  const unsigned hundredths_left = DivideDigits(units, 100);
  const unsigned whole_seconds = DivideDigits(units, 60);
  const unsigned minutes = DivideDigits(units, 60);
  return PutClock(out, units.View(), minutes, whole_seconds, hundredths_left * 10, layout);
}


// The times that StyledClock's short path leaves. A moved or rounded
// millisecond time below 100 hours takes a short path of its own, built for
// the style with its layout known; the rest take the digits paths.
template <ClockStyle kStyle>
char* PutRetimedOrLongClock(char* out, CueTime time, double frame_rate,
                             const Retiming& retiming) {
  constexpr ClockLayout layout = kClockLayouts[static_cast<std::size_t>(kStyle)];
  if (retiming.ChangesTime(time)) {
    // A frame time counted in the unit the style shows: an exact multiple of it.
    const bool nearest = retiming.rounding == TimeRounding::kNearest;
    const int decimals = nearest ? layout.shown_decimals : 2;
    std::uint64_t units = 0;
    if (time.IsFrame() && CountRetimedFrameUnitsFast(time, frame_rate, decimals, retiming, units)) {
      std::uint32_t whole_seconds = 0;
      unsigned thousandths = 0;
      if (std::endian::native == std::endian::little &&
          SplitRetimedMilliseconds<layout>(units * RetimedStep<layout>(retiming.rounding),
                                           retiming.rounding, whole_seconds, thousandths)) {
        return PutSecondsClock(out, whole_seconds, thousandths, layout);
      }
      // Past the short path's hours, as the digits would give them.
      return PutUnitsClock(out, units, decimals, layout, nearest);
    }
    return PutRetimedClock(out, time, frame_rate, layout, retiming);
  }
  return PutLongClock(out, time, frame_rate, layout);
}

// ClockText's one time, by the short path where it can.
template <ClockStyle kStyle>
char* PutOneClock(char* out, CueTime time, double frame_rate, const Retiming& retiming) {
  return StyledClock<kStyle>(frame_rate, retiming)(time).PutInto(out);
}

}  // namespace

char* PutUnitsClock(char* out, std::uint64_t units, int decimals, ClockLayout layout,
                    bool whole_hours) {
  switch (decimals) {
    case 0: return PutClockOfUnits<1>(out, units, layout, whole_hours);
    case 1: return PutClockOfUnits<10>(out, units, layout, whole_hours);
    case 2: return PutClockOfUnits<100>(out, units, layout, whole_hours);
    default: break;
  }
  return PutClockOfUnits<1000>(out, units, layout, whole_hours);
}

char* PutClockPastShortPath(char* out, CueTime time, double frame_rate, ClockStyle style,
                            const Retiming& retiming) {
  return WithClockStyle(style, [&](auto kStyle) {
    return PutRetimedOrLongClock<kStyle.value>(out, time, frame_rate, retiming);
  });
}

char* ClockText::PutInto(char* out) const {
  return WithClockStyle(style_, [&](auto kStyle) {
    return PutOneClock<kStyle.value>(out, time_, frame_rate_, retiming_);
  });
}

ShortString TimeToClock(CueTime time, double frame_rate, ClockStyle style,
                        const Retiming& retiming) {
  char text[ClockText::kMostBytes];
  const char* const end = ClockText(time, frame_rate, style, retiming).PutInto(text);
  return ShortString(std::string_view(text, static_cast<std::size_t>(end - text)));
}
