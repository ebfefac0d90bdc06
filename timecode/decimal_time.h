#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

// frame / frame_rate in seconds, the value every renderer starts from. A
// negative time counts as zero, an infinite one as the largest double. Throws
// std::invalid_argument unless frame_rate is positive and finite.
double TimeInSeconds(std::int32_t frame, double frame_rate);

// The whole units of 10^-decimals seconds (cut, decimals 0 to 3) in seconds
// rounded to 11 significant digits, by integer arithmetic. Empty where that
// arithmetic cannot be shown to be exact (below one second, from 10^(10 -
// decimals) seconds on, and within 2^-16 of a rounding tie); the digit-string
// path below serves those.
std::optional<std::uint64_t> CountWholeUnitsFast(double seconds, int decimals);

// seconds rounded to 11 significant digits: mantissa * 10^(exponent - 10), the
// mantissa as 11 decimal digits.
struct SignificantDigits {
  static constexpr int kCount = 11;
  char mantissa[kCount];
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
