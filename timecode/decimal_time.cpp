#include "timecode/decimal_time.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int kSignificantDigits = SignificantDigits::kCount;
constexpr int kHundredthsDigits = 2;

constexpr std::array<double, kSignificantDigits> kPowersOfTen = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};

constexpr std::array<std::int64_t, kSignificantDigits> kWholePowersOfTen = {
    1,         10,         100,         1000,         10000,         100000,
    1000000,   10000000,   100000000,   1000000000,   10000000000};

}  // namespace

double TimeInSeconds(std::int32_t frame, double frame_rate) {
  if (!(frame_rate > 0) || std::isinf(frame_rate)) {
    throw std::invalid_argument("frame rate must be positive and finite");
  }
  const double seconds = frame / frame_rate;
  if (!(seconds > 0)) return 0;  // only malformed input has negative frames
  if (std::isinf(seconds)) return std::numeric_limits<double>::max();
  return seconds;
}

// With 10^order <= seconds < 10^(order + 1), the 11 significant digits are
// the integer nearest to seconds * 10^(10 - order), below 10^11 < 2^37. That
// product in doubles is off by at most half a unit in the last place, 2^-17,
// because both factors are exact doubles (powers of ten up to 10^10 are). So
// unless its fraction lies within 2^-16 of one half, rounding the double
// product picks the same integer as rounding the exact one would; ties, and
// near-ties the double cannot tell apart, are left to the digit-string path.
std::optional<std::uint64_t> CountWholeUnitsFast(double seconds, int decimals) {
  if (seconds == 0) return 0;
  const int largest_order = kSignificantDigits - 1 - decimals;
  if (!(seconds >= 1 && seconds < kPowersOfTen[static_cast<std::size_t>(largest_order) + 1])) {
    return std::nullopt;
  }
  // Counted without branches: the times of a file jump between orders.
  int order = 0;
  for (int power = 1; power <= largest_order; ++power) {
    order += seconds >= kPowersOfTen[static_cast<std::size_t>(power)] ? 1 : 0;
  }
  const int scale = kSignificantDigits - 1 - order;
  const double scaled = seconds * kPowersOfTen[static_cast<std::size_t>(scale)];
  // Signed conversions: they are single instructions, and every value here is below 2^37.
  auto significand = static_cast<std::int64_t>(scaled);
  const double fraction = scaled - static_cast<double>(significand);
  constexpr double kTieMargin = 0x1p-16;
  if (std::abs(fraction - 0.5) <= kTieMargin) return std::nullopt;
  significand += fraction > 0.5 ? 1 : 0;

  // The units are significand / 10^(scale - decimals), cut. The double product
  // seconds * 10^decimals, cut, is at most one off, so a multiplication fixes
  // it where a division would be slow.
  const std::int64_t unit = kWholePowersOfTen[static_cast<std::size_t>(scale - decimals)];
  auto units = static_cast<std::int64_t>(seconds * kPowersOfTen[static_cast<std::size_t>(decimals)]);
  units += significand >= (units + 1) * unit ? 1 : 0;
  units -= significand < units * unit ? 1 : 0;
  return static_cast<std::uint64_t>(units);
}

SignificantDigits RoundToSignificantDigits(double seconds) {
  // "d.dddddddddde+x": the correctly rounded 11-digit decimal, then its exponent.
  char text[32];
  const char* const text_end =
      std::to_chars(text, text + sizeof text, seconds, std::chars_format::scientific,
                    kSignificantDigits - 1)
          .ptr;
  SignificantDigits rounded{};
  const char* cursor = text;
  for (char& digit : rounded.mantissa) {
    if (*cursor == '.') ++cursor;
    digit = *cursor++;
  }
  const bool negative_exponent = cursor[1] == '-';
  std::from_chars(cursor + 2, text_end, rounded.exponent);
  if (negative_exponent) rounded.exponent = -rounded.exponent;
  return rounded;
}

DecimalDigits CountHundredths(double seconds) {
  const SignificantDigits rounded = RoundToSignificantDigits(seconds);

  // seconds = mantissa * 10^(exponent - 10), so hundredths = mantissa * 10^(exponent - 8):
  // digits are appended as zeros or cut off the end.
  const int shift = rounded.exponent - (kSignificantDigits - 1) + kHundredthsDigits;
  const int kept = std::clamp(kSignificantDigits + std::min(shift, 0), 0, kSignificantDigits);
  const std::size_t zeros = static_cast<std::size_t>(std::max(shift, 0));
  std::string_view significant(rounded.mantissa, static_cast<std::size_t>(kept));
  significant.remove_prefix(std::min(significant.find_first_not_of('0'), significant.size()));

  DecimalDigits hundredths;
  char* out = std::copy(significant.begin(), significant.end(), hundredths.digits);
  if (out == hundredths.digits) {
    *out++ = '0';
  } else {
    out = std::fill_n(out, zeros, '0');
  }
  hundredths.length = static_cast<std::size_t>(out - hundredths.digits);
  return hundredths;
}

unsigned DivideDigits(DecimalDigits& number, unsigned divisor) {
  unsigned remainder = 0;
  std::size_t length = 0;
  for (std::size_t i = 0; i < number.length; ++i) {
    const unsigned value = remainder * 10 + static_cast<unsigned>(number.digits[i] - '0');
    remainder = value % divisor;
    if (length > 0 || value >= divisor) {
      number.digits[length++] = static_cast<char>('0' + value / divisor);
    }
  }
  if (length == 0) number.digits[length++] = '0';
  number.length = length;
  return remainder;
}
