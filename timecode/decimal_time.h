#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "common/cue.h"

inline constexpr int kSignificantDigits = 11;

// Whether times can be rendered at this rate: positive and finite.
inline bool IsUsableFrameRate(double frame_rate) {
  return frame_rate > 0 && frame_rate <= std::numeric_limits<double>::max();
}

// Throws std::invalid_argument: the frame rate is not positive and finite.
[[noreturn]] void RefuseFrameRate();

// frame / frame_rate in seconds, the value every renderer starts from. A
// negative time counts as zero, an infinite one as the largest double. Throws
// std::invalid_argument unless frame_rate is positive and finite.
inline double TimeInSeconds(std::int32_t frame, double frame_rate) {
  if (!IsUsableFrameRate(frame_rate)) RefuseFrameRate();
  const double seconds = frame / frame_rate;
  if (!(seconds > 0)) return 0;  // only malformed input has negative frames
  return std::min(seconds, std::numeric_limits<double>::max());
}

inline constexpr std::array<double, kSignificantDigits> kPowersOfTen = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
inline constexpr std::array<std::int64_t, kSignificantDigits> kWholePowersOfTen = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000};

// seconds rounded to 11 significant digits, as significand / 10^scale, for
// 1 <= seconds < 10^10, by integer arithmetic; false when the scaled time
// below lands exactly on one half.
//
// With 10^order <= seconds < 10^(order + 1), the 11 significant digits are the
// integer nearest to seconds * 10^(10 - order), which is below 10^11 < 2^37.
// Both factors are exact doubles (powers of ten up to 10^10 are), so the
// double product is that real product correctly rounded. Every integer and
// every integer plus one half below 2^37 is a double, and rounding is
// monotonic: the double product lies on the same side of each of them as the
// real one, or on it. So its integer part and its fraction's side of one half
// are those of the real product, unless the fraction is exactly one half.
inline bool RoundToSignificand(double seconds, std::int64_t& significand, std::size_t& scale) {
  // With 2^binary <= seconds < 2^(binary + 1), the decimal order is
  // floor(binary * log10(2)) or one more; 1233 / 4096 is log10(2) closely
  // enough for every binary exponent below 600 (here it is below 34). No
  // branch: the times of a file cross orders unpredictably.
  const auto binary_exponent =
      static_cast<std::size_t>((std::bit_cast<std::uint64_t>(seconds) >> 52) - 1023);
  // Both candidate products are formed at once, which shortens the chain of
  // dependent steps; times below 10^10 keep the guess at 9 or less.
  const std::size_t guess = binary_exponent * 1233 >> 12;
  const bool above_guess = seconds >= kPowersOfTen[guess + 1];
  const double scaled_at_guess = seconds * kPowersOfTen[kSignificantDigits - 1 - guess];
  const double scaled_above_guess = seconds * kPowersOfTen[kSignificantDigits - 2 - guess];
  const double scaled = above_guess ? scaled_above_guess : scaled_at_guess;
  scale = kSignificantDigits - 1 - guess - (above_guess ? 1 : 0);
  // Signed conversions are single instructions; every value here is below 2^37.
  significand = static_cast<std::int64_t>(scaled);
  const double fraction = scaled - static_cast<double>(significand);
  if (fraction == 0.5) return false;
  significand += fraction > 0.5 ? 1 : 0;
  return true;
}

// The whole units of 10^-decimals seconds (cut) in seconds rounded to 11
// significant digits, for 1 <= seconds < 10^(11 - decimals), by integer
// arithmetic; false where RoundToSignificand is.
inline bool CountWholeUnitsBySignificand(double seconds, int decimals, std::uint64_t& units) {
  std::int64_t significand = 0;
  std::size_t scale = 0;
  if (!RoundToSignificand(seconds, significand, scale)) return false;
  // The units are significand / 10^(scale - decimals), cut. seconds *
  // 10^decimals, cut, is at most one off them (the rounding moves the time by
  // at most half a unit), so two multiplications fix it where a division by a
  // varying divisor would be slow.
  const std::int64_t unit = kWholePowersOfTen[scale - static_cast<std::size_t>(decimals)];
  auto estimate = static_cast<std::int64_t>(seconds * kPowersOfTen[static_cast<std::size_t>(decimals)]);
  estimate += significand >= (estimate + 1) * unit ? 1 : 0;
  estimate -= significand < estimate * unit ? 1 : 0;
  units = static_cast<std::uint64_t>(estimate);
  return true;
}

// The whole units of 10^-decimals seconds (cut, decimals 1 to 4) in seconds
// rounded to 11 significant digits, by floating-point and integer arithmetic
// that is shown exact below; false where it cannot be: below one second and
// from 10^(11 - decimals) seconds on. The digit-string path below serves those.
//
// Most times take a short chain of steps. Let u = 2^-53, r the rounded time
// and G its last digit's place, 10^(order - 10), so that seconds * 5e-12 <
// G / 2 <= seconds * 5e-11. The product P = seconds * 10^decimals is formed
// with an error of at most P * u, and its distance to the whole numbers around
// it is exact (the differences of doubles this close are). The margins of the
// bounds below (6e-11 against 5e-11, 4e-12 against 5e-12) cover that error
// and the rounding of the bounds themselves. Then:
// - where P is farther than P * 6e-11 from both whole numbers around it, r
//   (within G / 2 of seconds) moves it by at most P * 5e-11, less than its
//   distance to them: the units are floor(P);
// - where P is within P * 4e-12 of a whole number N, seconds is within
//   seconds * 5e-12 < G / 2 of N / 10^decimals, a multiple of G here, so r is
//   exactly N / 10^decimals: the units are N.
// Times between the two bands take the longer path by the 11 significant digits.
inline bool CountWholeUnitsFast(double seconds, int decimals, std::uint64_t& units) {
  const auto largest_order = static_cast<std::size_t>(kSignificantDigits - 1 - decimals);
  if (!(seconds >= 1 && seconds < kPowersOfTen[largest_order + 1])) {
    units = 0;
    return seconds == 0;
  }
  // Below 10^10, so the cut is exact and the whole numbers are doubles.
  const double scaled = seconds * kPowersOfTen[static_cast<std::size_t>(decimals)];
  const auto whole = static_cast<std::int64_t>(scaled);
  const double above_whole = scaled - static_cast<double>(whole);
  const double below_next = static_cast<double>(whole + 1) - scaled;
  const double rounding_reach = scaled * 6e-11;
  const double snapping_reach = scaled * 4e-12;
  // Branches on the nearer gap only: at many rates the side of a whole number
  // that a time lands on is random, and a branch on it would often miss.
  const double nearer_gap = std::min(above_whole, below_next);
  if (nearer_gap > rounding_reach || nearer_gap <= snapping_reach) {
    units = static_cast<std::uint64_t>(whole + (below_next <= snapping_reach ? 1 : 0));
    return true;
  }
  return CountWholeUnitsBySignificand(seconds, decimals, units);
}

// The whole units of 1 / kUnitsPerSecond seconds (cut: tenths, hundredths or
// milliseconds) of a frame time, as CountWholeUnits gives them, from one
// product: frame * units_per_frame, which is kUnitsPerSecond / frame_rate, at
// most kLimit (at most 2^32, so the product fits 64 bits); false unless the
// count is at least kUnitsPerSecond and below kLimit, or where the product
// lies too near a whole unit to tell.
//
// The argument of CountWholeUnitsFast holds for the product. It is within
// three roundings of the real frame / frame_rate * kUnitsPerSecond, and so of
// the time in units, where that function's own product is within one; the
// margins there cover either. For the counts from kUnitsPerSecond to kLimit
// the reaches of its bands are bounded by fixed ones: the snapping reach by
// its value at kUnitsPerSecond - 1, below every product that gives such a
// count, the rounding reach by its value at kLimit.
template <std::uint64_t kUnitsPerSecond, std::uint64_t kLimit>
inline bool CountFrameUnits(std::int32_t frame, double units_per_frame, std::uint64_t& units) {
  static_assert(kUnitsPerSecond == 10 || kUnitsPerSecond == 100 || kUnitsPerSecond == 1000);
  static_assert(kLimit <= std::uint64_t{1} << 32);
  constexpr double kSnappingReach = static_cast<double>(kUnitsPerSecond - 1) * 4e-12;
  constexpr double kRoundingReach = static_cast<double>(kLimit) * 6e-11;
  const double scaled = frame * units_per_frame;
  const auto whole = static_cast<std::int64_t>(scaled);
  const double above_whole = scaled - static_cast<double>(whole);
  // Exact from a product of 1 on, a multiple of 2^-52; a smaller one is declined.
  const double below_next = 1 - above_whole;
  const double nearer_gap = std::min(above_whole, below_next);
  units = static_cast<std::uint64_t>(whole + (below_next <= kSnappingReach ? 1 : 0));
  return (nearer_gap > kRoundingReach || nearer_gap <= kSnappingReach) &&
         units - kUnitsPerSecond < kLimit - kUnitsPerSecond;
}

// The whole units of 1 / kUnitsPerSecond seconds of the frame times of one
// conversion, below kLimit, counted as CountFrameUnits counts them; the rate
// is looked at once. At a rate with a whole number of units a frame, as a
// double (25 frames a second and others), every frame's time lies within a
// few units in the last place of a whole unit, which its 11 digits snap to
// (the argument of CountWholeUnitsFast), so the count is one integer product.
template <std::uint64_t kUnitsPerSecond, std::uint64_t kLimit>
class FrameUnitCounter {
 public:
  // Counts nothing: for a conversion whose times take other paths.
  FrameUnitCounter() = default;
  explicit FrameUnitCounter(double frame_rate) {
    // Past the limit every frame from 1 on is declined anyway.
    if (!IsUsableFrameRate(frame_rate) || kUnitsPerSecond / frame_rate > kLimit) return;
    units_per_frame_ = kUnitsPerSecond / frame_rate;
    const auto whole = static_cast<std::int64_t>(units_per_frame_);
    if (static_cast<double>(whole) == units_per_frame_) whole_units_per_frame_ = whole;
  }

  // False where the count is not certain or not below kLimit, and for every
  // frame when the rate was not usable.
  bool Count(std::int32_t frame, std::uint64_t& units) const {
    if (whole_units_per_frame_ != 0) {
      units = static_cast<std::uint64_t>(frame * whole_units_per_frame_);
      return units < kLimit;
    }
    return CountFrameUnits<kUnitsPerSecond, kLimit>(frame, units_per_frame_, units);
  }

 private:
  // Zero where nothing is counted, or where the count is not one integer product.
  double units_per_frame_ = 0;
  std::int64_t whole_units_per_frame_ = 0;
};

// seconds rounded to 11 significant digits: mantissa * 10^(exponent - 10), the
// mantissa as 11 decimal digits.
struct SignificantDigits {
  char mantissa[kSignificantDigits];
  int exponent;
};
SignificantDigits RoundToSignificantDigits(double seconds);

// seconds rounded to 11 significant digits, then read back as the nearest
// double (infinity where it rounds past the largest).
double RoundToSignificantDouble(double seconds);

// A whole number as decimal digits, most significant first, without leading
// zeros (zero is the single digit "0"). Room for the largest double counted in
// tenths of milliseconds, so even absurd times stay exact and never overflow.
struct DecimalDigits {
  static constexpr std::size_t kCapacity = std::numeric_limits<double>::max_exponent10 + 5;
  char digits[kCapacity];
  std::size_t length;

  std::string_view View() const { return {digits, length}; }
};

// The whole units of 10^-decimals seconds (cut, decimals 0 to 4) in seconds
// rounded to 11 significant digits, for any time that TimeInSeconds gives.
DecimalDigits CountWholeUnits(double seconds, int decimals);

// The same for a cue time: a frame time as above, a millisecond time exactly
// (it needs no rounding, nor a frame rate). Negative times count as zero.
DecimalDigits CountWholeUnits(CueTime time, double frame_rate, int decimals);

// The whole units of 10^-decimals seconds (cut, decimals 0 to 3) of a cue
// time, as CountWholeUnits gives them; false where only CountWholeUnits can
// give them. A frame time takes CountWholeUnitsFast, a millisecond time is
// whole already.
inline bool CountWholeUnitsFast(CueTime time, double frame_rate, int decimals,
                                std::uint64_t& units) {
  if (time.IsFrame()) {
    // Negative and infinite times fail the fast count, and CountWholeUnits
    // brings them into range as TimeInSeconds does.
    if (!IsUsableFrameRate(frame_rate)) RefuseFrameRate();
    return CountWholeUnitsFast(time.FrameNumber() / frame_rate, decimals, units);
  }
  const std::int64_t milliseconds = time.MillisecondCount();
  units = milliseconds > 0 ? static_cast<std::uint64_t>(milliseconds) /
                                 static_cast<std::uint64_t>(
                                     kWholePowersOfTen[static_cast<std::size_t>(3 - decimals)])
                           : 0;
  return true;
}

// Replaces number by number / divisor (cut) and returns the remainder;
// divisor is 1 to 10000.
unsigned DivideDigits(DecimalDigits& number, unsigned divisor);
