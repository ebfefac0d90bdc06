#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "common/cue.h"
#include "common/digit_pairs.h"
#include "common/short_string.h"
#include "timecode/decimal_time.h"
#include "timecode/retiming.h"

// How a clock time is written; every style but the last is named after a
// format that writes it. A writer picks one for its whole output.
enum class ClockStyle {
  kSub,     // HH:MM:SS.FF
  kSsa,     // H:MM:SS.FF, the last digit of the hours only
  kPsb,     // HH:MM:SS
  kSrt,     // HH:MM:SS,FF0
  kVsf,     // HH:MM:SS,FF0, as kSrt
  kTxt,     // HH:MM:SS,F
  kVtt,     // HH:MM:SS.FF0, milliseconds when rounded to the nearest
  kColons,  // HH:MM:SS:FF
};

// Calls visit(std::integral_constant<ClockStyle, style>{}): code built for
// each style, reached from a style chosen at run time.
template <typename Visit>
decltype(auto) WithClockStyle(ClockStyle style, Visit&& visit) {
  using enum ClockStyle;
  switch (style) {
    case kSub: return visit(std::integral_constant<ClockStyle, kSub>{});
    case kSsa: return visit(std::integral_constant<ClockStyle, kSsa>{});
    case kPsb: return visit(std::integral_constant<ClockStyle, kPsb>{});
    case kSrt: return visit(std::integral_constant<ClockStyle, kSrt>{});
    case kVsf: return visit(std::integral_constant<ClockStyle, kVsf>{});
    case kTxt: return visit(std::integral_constant<ClockStyle, kTxt>{});
    case kVtt: return visit(std::integral_constant<ClockStyle, kVtt>{});
    case kColons: break;
  }
  return visit(std::integral_constant<ClockStyle, kColons>{});
}

// The clock text of the time in the style, a frame time at frame_rate. Digits
// are cut, never rounded up, to hundredths (the milliseconds styles append a
// 0); hours past 99 take as many digits as they need. A retiming that rounds
// to the nearest unit shows every digit the style has room for (milliseconds
// for kSrt and kVsf) and writes the hours of kSsa whole. For a frame time,
// throws std::invalid_argument unless frame_rate is positive and finite.
ShortString TimeToClock(CueTime time, double frame_rate, ClockStyle style,
                        const Retiming& retiming = {});

// TimeToClock as a part for TextFileWriter: the text is made right in the
// writer's buffer, with no copy between. For a style chosen at run time; a
// writer of one style keeps a StyledClock, which decides more once.
class ClockText {
 public:
  // Room for the hours of the largest time before the cut, and the fixed part.
  static constexpr std::size_t kMostBytes = DecimalDigits::kCapacity + 16;

  ClockText(CueTime time, double frame_rate, ClockStyle style, const Retiming& retiming = {})
      : time_(time), frame_rate_(frame_rate), style_(style), retiming_(retiming) {}
  std::size_t MostBytes() const { return kMostBytes; }
  // Stores the text at out, which has MostBytes() of room; returns its end.
  char* PutInto(char* out) const;

 private:
  CueTime time_;
  double frame_rate_;
  ClockStyle style_;
  Retiming retiming_;
};

// How a style edits the base text "HH:MM:SS" separator "FF".
struct ClockLayout {
  char separator;
  bool last_hour_digit_only;
  int tail_change;     // characters added (+) or cut (-) at the end
  int shown_decimals;  // what is left of "FF0" after the change
};

// In the order of ClockStyle.
inline constexpr ClockLayout kClockLayouts[] = {
    {'.', false, 0, 2},   // kSub
    {'.', true, 0, 2},    // kSsa
    {'.', false, -3, 0},  // kPsb
    {',', false, +1, 3},  // kSrt
    {',', false, +1, 3},  // kVsf
    {',', false, -1, 1},  // kTxt
    {'.', false, +1, 3},  // kVtt
    {':', false, 0, 2},   // kColons
};
static_assert(std::size(kClockLayouts) == static_cast<std::size_t>(ClockStyle::kColons) + 1);

// The nine characters after the hours: ":MM:SS", the separator, "FF".
inline constexpr int kClockTailLength = 9;

// Hours below 100, on a little-endian machine. Every position is fixed:
// "HH:MM:SS", then the separator, "FF" and the digit of the milliseconds.
// Built in registers and stored as two whole words; sixteen bytes are always
// stored. Returns the end of the text.
inline char* PutTwoDigitHourClock(char* out, unsigned hours, unsigned minutes, unsigned seconds,
                                  unsigned hundredths, unsigned last_digit, ClockLayout layout) {
  std::uint64_t head = DigitPair(hours) | std::uint64_t{':'} << 16 | DigitPair(minutes) << 24 |
                       std::uint64_t{':'} << 40 | DigitPair(seconds) << 48;
  std::uint64_t tail = static_cast<unsigned char>(layout.separator) | DigitPair(hundredths) << 8 |
                       std::uint64_t{'0' + last_digit} << 24;
  if (layout.last_hour_digit_only) {
    head = head >> 8 | tail << 56;
    tail >>= 8;
  }
  std::memcpy(out, &head, sizeof head);
  std::memcpy(out + 8, &tail, sizeof tail);
  return out + 2 + kClockTailLength + layout.tail_change - (layout.last_hour_digit_only ? 1 : 0);
}

// Whole seconds below 100 hours and thousandths, as PutTwoDigitHourClock writes them.
inline char* PutSecondsClock(char* out, std::uint32_t whole_seconds, unsigned thousandths,
                             ClockLayout layout) {
  const std::uint32_t hours = whole_seconds / 3600;
  const std::uint32_t minutes_and_seconds = whole_seconds - hours * 3600;
  const std::uint32_t minutes = minutes_and_seconds / 60;
  return PutTwoDigitHourClock(out, hours, minutes, minutes_and_seconds - minutes * 60,
                              thousandths / 10, thousandths % 10, layout);
}

// A moved millisecond time as whole seconds and thousandths, in units of kStep
// milliseconds, to the nearest (halves up) or cut; false from seconds_limit on.
template <std::uint64_t kStep, bool kNearest>
inline bool SplitMilliseconds(std::uint64_t total, std::uint32_t seconds_limit,
                              std::uint32_t& whole_seconds, unsigned& thousandths) {
  const std::uint64_t units = (total + (kNearest ? kStep / 2 : 0)) / kStep;
  constexpr std::uint64_t kUnitsPerSecond = 1000 / kStep;
  const std::uint64_t seconds = units / kUnitsPerSecond;
  if (seconds >= seconds_limit) return false;
  whole_seconds = static_cast<std::uint32_t>(seconds);
  thousandths = static_cast<unsigned>((units - seconds * kUnitsPerSecond) * kStep);
  return true;
}

// The milliseconds in the unit a retiming rounds a style to: the unit the
// style shows when it rounds to the nearest, else hundredths.
template <ClockLayout kLayout>
constexpr std::uint64_t RetimedStep(TimeRounding rounding) {
  constexpr auto kNearestStep = static_cast<std::uint64_t>(
      kWholePowersOfTen[static_cast<std::size_t>(3 - kLayout.shown_decimals)]);
  return rounding == TimeRounding::kNearest ? kNearestStep : 10;
}

// A moved millisecond time that fits the short path of two-digit hours, as
// whole seconds and thousandths, rounded as the retiming says.
template <ClockLayout kLayout>
inline bool SplitRetimedMilliseconds(std::uint64_t total, TimeRounding rounding,
                                     std::uint32_t& whole_seconds, unsigned& thousandths) {
  // Players read the hours of a SubStation time whole: one digit on this path.
  constexpr std::uint32_t kNearestSecondsLimit =
      kLayout.last_hour_digit_only ? 10 * 3600 : 100 * 3600;
  return rounding == TimeRounding::kNearest
             ? SplitMilliseconds<RetimedStep<kLayout>(TimeRounding::kNearest), true>(
                   total, kNearestSecondsLimit, whole_seconds, thousandths)
             : SplitMilliseconds<10, false>(total, 100 * 3600, whole_seconds, thousandths);
}

// A count of 10^-decimals seconds (decimals 0 to 3) in the layout, any hours;
// whole_hours writes SubStation's hours whole.
char* PutUnitsClock(char* out, std::uint64_t units, int decimals, ClockLayout layout,
                    bool whole_hours);

// ClockText's text for the times that StyledClock's short path leaves.
char* PutClockPastShortPath(char* out, CueTime time, double frame_rate, ClockStyle style,
                            const Retiming& retiming);

// The clock texts of one style for a whole conversion, made once by a writer:
// what every time would check (the frame rate, the retiming, the style) is
// decided here. Below 100 hours (10 for SubStation's whole hours) a frame
// time that no retiming changes and any millisecond time take a short path
// built for the style; the others take ClockText's paths. Either way the text
// is TimeToClock's.
template <ClockStyle kStyle>
class StyledClock {
 public:
  StyledClock(double frame_rate, const Retiming& retiming = {})
      : frame_rate_(frame_rate), retiming_(retiming) {
    if (retiming.ChangesTimes()) {
      counts_nearest_frames_ = retiming.rounding == TimeRounding::kNearest &&
                               retiming.shift_milliseconds == 0 && IsUsableFrameRate(frame_rate);
      return;
    }
    short_milliseconds_limit_ = kShortHundredthsLimit * 10;
    hundredths_ = FrameHundredths(frame_rate);
  }

  // The text of one time, as a part for TextBuffer: a view of the time, which
  // must outlive it, as a part lasts for the call that writes it.
  class Text {
   public:
    Text(const StyledClock& clock, const CueTime& time) : clock_(clock), time_(time) {}
    std::size_t MostBytes() const { return ClockText::kMostBytes; }
    // Stores the text at out, which has MostBytes() of room; returns its end.
    char* PutInto(char* out) const {
      if constexpr (std::endian::native == std::endian::little) {
        // The short path: a frame time that no stage moved, or a millisecond time.
        std::uint64_t hundredths = 0;
        if (time_.IsFrame() ? time_.FrameShift() == 0 &&
                                  clock_.hundredths_.Count(time_.FrameNumber(), hundredths)
                            : ShortMilliseconds(time_.MillisecondCount(), hundredths)) {
          return PutHundredthsClock(out, static_cast<std::uint32_t>(hundredths));
        }
      }
      return PutPastShortPath(out);
    }

   private:
    // The times that the short path leaves, apart, so that the short path
    // stays small enough to be written into each writer's loop.
    char* PutPastShortPath(char* out) const {
      if constexpr (std::endian::native == std::endian::little) {
        if (time_.IsFrame()) {
          std::uint64_t units = 0;
          if (clock_.counts_nearest_frames_ && time_.FrameShift() == 0 &&
              CountNearestFrameUnits(units)) {
            std::uint32_t whole_seconds = 0;
            unsigned thousandths = 0;
            if (SplitRetimedMilliseconds<kLayout>(units * kNearestStep, TimeRounding::kNearest,
                                                  whole_seconds, thousandths)) {
              return PutSecondsClock(out, whole_seconds, thousandths, kLayout);
            }
            return PutUnitsClock(out, units, kLayout.shown_decimals, kLayout, true);
          }
        } else {
          // A millisecond time that a reader gave, moved or rounded to the
          // nearest unit the style shows, as every time read from SubRip or
          // WebVTT is.
          std::int64_t moved = 0;
          std::uint32_t whole_seconds = 0;
          unsigned thousandths = 0;
          if (clock_.retiming_.ChangesTimes() &&
              !__builtin_add_overflow(time_.MillisecondCount(),
                                      clock_.retiming_.shift_milliseconds, &moved) &&
              SplitRetimedMilliseconds<kLayout>(
                  static_cast<std::uint64_t>(std::max<std::int64_t>(moved, 0)),
                  clock_.retiming_.rounding, whole_seconds, thousandths)) {
            return PutSecondsClock(out, whole_seconds, thousandths, kLayout);
          }
        }
      }
      return PutClockPastShortPath(out, time_, clock_.frame_rate_, kStyle, clock_.retiming_);
    }
    // The frame time rounded to the nearest unit the style shows, halves up on
    // its 11 significant digits, as RetimedUnits gives it; false where only
    // the digits can tell, and for negative frames.
    bool CountNearestFrameUnits(std::uint64_t& units) const {
      constexpr int kFinerDecimals = kLayout.shown_decimals + 1;
      // From here on the fast count's rounding reach, seconds * 10^kFinerDecimals
      // * 6e-11, passes half a unit, which no gap to a whole unit does: its
      // band would only decline, so the exact count by the 11 significant
      // digits is taken at once.
      constexpr double kDigitsCountFrom =
          0.5 / 6e-11 / kPowersOfTen[static_cast<std::size_t>(kFinerDecimals)];
      constexpr double kDigitsCountBelow =
          kPowersOfTen[static_cast<std::size_t>(kSignificantDigits - kFinerDecimals)];
      const double seconds = time_.FrameNumber() / clock_.frame_rate_;
      std::uint64_t finer_units = 0;
      if (seconds >= kDigitsCountFrom && seconds < kDigitsCountBelow) {
        if (!CountWholeUnitsBySignificand(seconds, kFinerDecimals, finer_units)) return false;
      } else if (!CountWholeUnitsFast(seconds, kFinerDecimals, finer_units)) {
        return false;
      }
      units = finer_units / 10 + (finer_units % 10 >= 5 ? 1 : 0);
      return true;
    }
    // A count below the limit fits in 32 bits, whose divisions are shorter.
    static char* PutHundredthsClock(char* out, std::uint32_t hundredths) {
      const std::uint32_t whole_seconds = hundredths / 100;
      const std::uint32_t fraction = hundredths - whole_seconds * 100;
      const std::uint32_t hours = whole_seconds / 3600;
      const std::uint32_t minutes_and_seconds = whole_seconds - hours * 3600;
      const std::uint32_t minutes = minutes_and_seconds / 60;
      const std::uint32_t seconds = minutes_and_seconds - minutes * 60;
      return PutTwoDigitHourClock(out, hours, minutes, seconds, fraction, 0, kLayout);
    }
    // A millisecond time is whole already: cut to hundredths.
    bool ShortMilliseconds(std::int64_t milliseconds, std::uint64_t& hundredths) const {
      const auto count = static_cast<std::uint64_t>(milliseconds);
      hundredths = count / 10;
      return count < clock_.short_milliseconds_limit_;
    }

    const StyledClock& clock_;
    const CueTime& time_;
  };

  Text operator()(const CueTime& time) const { return Text(*this, time); }

 private:
  static constexpr ClockLayout kLayout = kClockLayouts[static_cast<std::size_t>(kStyle)];
  static constexpr std::uint64_t kNearestStep = RetimedStep<kLayout>(TimeRounding::kNearest);
  // Below 100 hours, which have two digits.
  static constexpr std::uint64_t kShortHundredthsLimit = 100 * 3600 * 100;

  using FrameHundredths = FrameUnitCounter<100, kShortHundredthsLimit>;

  double frame_rate_;
  Retiming retiming_;
  // Empty or zero where the short path takes no frame times or no millisecond times.
  FrameHundredths hundredths_;
  std::uint64_t short_milliseconds_limit_ = 0;
  // Whether frame times that no shift moves are rounded to the nearest unit here.
  bool counts_nearest_frames_ = false;
};
