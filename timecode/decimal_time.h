#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

inline constexpr int kSignificantDigits = 11;

// Throws std::invalid_argument: the frame rate is not positive and finite.
[[noreturn]] void RefuseFrameRate();

// frame / frame_rate in seconds, the value every renderer starts from. A
// negative time counts as zero, an infinite one as the largest double. Throws
// std::invalid_argument unless frame_rate is positive and finite.
inline double TimeInSeconds(std::int32_t frame, double frame_rate) {
  if (!(frame_rate > 0 && frame_rate <= std::numeric_limits<double>::max())) RefuseFrameRate();
  const double seconds = frame / frame_rate;
  if (!(seconds > 0)) return 0;  // only malformed input has negative frames
  return std::min(seconds, std::numeric_limits<double>::max());
}

inline constexpr std::array<double, kSignificantDigits> kPowersOfTen = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
inline constexpr std::array<std::int64_t, kSignificantDigits> kWholePowersOfTen = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000};

// The whole units of 10^-decimals seconds (cut, decimals 1 to 3) in seconds
// rounded to 11 significant digits, by integer arithmetic; false where that
// cannot be shown to be exact: below one second, from 10^(10 - decimals)
// seconds on, and when the scaled time below lands exactly on one half. The
// digit-string path below serves those.
//
// With 10^order <= seconds < 10^(order + 1), the 11 significant digits are the
// integer nearest to seconds * 10^(10 - order), which is below 10^11 < 2^37.
// Both factors are exact doubles (powers of ten up to 10^10 are), so the
// double product is that real product correctly rounded. Every integer and
// every integer plus one half below 2^37 is a double, and rounding is
// monotonic: the double product lies on the same side of each of them as the
// real one, or on it. So its integer part and its fraction's side of one half
// are those of the real product, unless the fraction is exactly one half.
inline bool CountWholeUnitsFast(double seconds, int decimals, std::uint64_t& units) {
  const auto largest_order = static_cast<std::size_t>(kSignificantDigits - 1 - decimals);
  if (!(seconds >= 1 && seconds < kPowersOfTen[largest_order + 1])) {
    units = 0;
    return seconds == 0;
  }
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
  const std::size_t scale = kSignificantDigits - 1 - guess - (above_guess ? 1 : 0);
  // Signed conversions are single instructions; every value here is below 2^37.
  auto significand = static_cast<std::int64_t>(scaled);
  const double fraction = scaled - static_cast<double>(significand);
  if (fraction == 0.5) return false;
  significand += fraction > 0.5 ? 1 : 0;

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

// seconds rounded to 11 significant digits: mantissa * 10^(exponent - 10), the
// mantissa as 11 decimal digits.
struct SignificantDigits {
  char mantissa[kSignificantDigits];
  int exponent;
};
SignificantDigits RoundToSignificantDigits(double seconds);

// A whole number as decimal digits, most significant first, without leading
// zeros (zero is the single digit "0"). Room for the largest double counted in
// hundredths, so even absurd times stay exact and never overflow.
struct DecimalDigits {
  static constexpr std::size_t kCapacity = std::numeric_limits<double>::max_exponent10 + 3;
  char digits[kCapacity];
  std::size_t length;

  std::string_view View() const { return {digits, length}; }
};

// The whole hundredths (cut) in seconds rounded to 11 significant digits, for
// any time that TimeInSeconds gives.
DecimalDigits CountHundredths(double seconds);

// Replaces number by number / divisor (cut) and returns the remainder;
// divisor is 1 to 10000.
unsigned DivideDigits(DecimalDigits& number, unsigned divisor);
