#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

// A whole number as decimal digits, most significant first, without leading
// zeros (zero is the single digit "0"). Room for the largest double counted in
// hundredths, so even absurd times stay exact and never overflow.
struct DecimalDigits {
  static constexpr std::size_t kCapacity = std::numeric_limits<double>::max_exponent10 + 3;
  char digits[kCapacity];
  std::size_t length;

  std::string_view View() const { return {digits, length}; }
};

// The whole hundredths (cut) in frame / frame_rate seconds, after the time is
// rounded to 11 significant digits. A negative time counts as zero, an infinite
// one as the largest double. Throws std::invalid_argument unless frame_rate is
// positive and finite.
DecimalDigits CountHundredths(std::int32_t frame, double frame_rate);

// Replaces number by number / divisor (cut) and returns the remainder;
// divisor is 1 to 10000.
unsigned DivideDigits(DecimalDigits& number, unsigned divisor);
