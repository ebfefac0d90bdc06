#include "timecode/decimal_time.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int kSignificantDigits = 11;
constexpr int kHundredthsDigits = 2;

}  // namespace

DecimalDigits CountHundredths(std::int32_t frame, double frame_rate) {
  if (!(frame_rate > 0) || std::isinf(frame_rate)) {
    throw std::invalid_argument("frame rate must be positive and finite");
  }
  double seconds = frame / frame_rate;
  if (!(seconds > 0)) seconds = 0;  // only malformed input has negative frames
  if (std::isinf(seconds)) seconds = std::numeric_limits<double>::max();

  // "d.dddddddddde+x": the correctly rounded 11-digit decimal, then its exponent.
  char text[32];
  const char* const text_end =
      std::to_chars(text, text + sizeof text, seconds, std::chars_format::scientific,
                    kSignificantDigits - 1)
          .ptr;
  char mantissa[kSignificantDigits];
  const char* cursor = text;
  for (char& digit : mantissa) {
    if (*cursor == '.') ++cursor;
    digit = *cursor++;
  }
  const bool negative_exponent = cursor[1] == '-';
  int exponent = 0;
  std::from_chars(cursor + 2, text_end, exponent);
  if (negative_exponent) exponent = -exponent;

  // seconds = mantissa * 10^(exponent - 10), so hundredths = mantissa * 10^(exponent - 8):
  // digits are appended as zeros or cut off the end.
  const int shift = exponent - (kSignificantDigits - 1) + kHundredthsDigits;
  const int kept = std::clamp(kSignificantDigits + std::min(shift, 0), 0, kSignificantDigits);
  const std::size_t zeros = static_cast<std::size_t>(std::max(shift, 0));
  std::string_view significant(mantissa, static_cast<std::size_t>(kept));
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
