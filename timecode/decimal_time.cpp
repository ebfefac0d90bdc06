#include "timecode/decimal_time.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace {

constexpr int kHundredthsDigits = 2;

}  // namespace

void RefuseFrameRate() { throw std::invalid_argument("frame rate must be positive and finite"); }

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
