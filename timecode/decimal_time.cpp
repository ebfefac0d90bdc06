/*
 * Turns times into whole counts of a decimal unit, held as digit text so that counts too large for
 * an integer still work. A frame time is first rounded to a fixed number of significant digits,
 * then cut to the unit asked for, so binary noise just below a whole unit does not lose that unit.
 * Callers then peel off fraction, seconds and minutes by repeated division, and what remains is
 * the hours.
 */
#include "timecode/decimal_time.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace {

// "d.dddddddddde+x": the correctly rounded 11-digit decimal, then its exponent.
// Returns the end of the text.
char* PutSignificantDigits(double seconds, char (&text)[32]) {
  return std::to_chars(text, text + sizeof text, seconds, std::chars_format::scientific,
                       kSignificantDigits - 1)
      .ptr;
}

}  // namespace

void RefuseFrameRate() { throw std::invalid_argument("frame rate must be positive and finite"); }

// Needs a finite, non-negative value: a minus sign would be taken for a digit.
SignificantDigits RoundToSignificantDigits(double seconds) {
  char text[32];
  const char* const text_end = PutSignificantDigits(seconds, text);
  SignificantDigits rounded{};
  const char* cursor = text;
  for (char& digit : rounded.mantissa) {
    if (*cursor == '.') ++cursor;
    digit = *cursor++;
  }
  const bool negative_exponent = cursor[1] == '-';
  // Starts past the sign because from_chars rejects a leading plus.
  std::from_chars(cursor + 2, text_end, rounded.exponent);
  if (negative_exponent) rounded.exponent = -rounded.exponent;
  return rounded;
}

double RoundToSignificantDouble(double seconds) {
  char text[32];
  const char* const text_end = PutSignificantDigits(seconds, text);
  double rounded = std::numeric_limits<double>::infinity();  // left so past the largest double
  std::from_chars(text, text_end, rounded);
  return rounded;
}

DecimalDigits CountWholeUnits(double seconds, int decimals) {
  const SignificantDigits rounded = RoundToSignificantDigits(seconds);

  // seconds = mantissa * 10^(exponent - 10), so units = mantissa * 10^(exponent - 10 + decimals):
  // digits are appended as zeros or cut off the end.
  const int shift = rounded.exponent - (kSignificantDigits - 1) + decimals;
  // For 3661.5 seconds and 2 decimals, the exponent 3 gives a shift of -5, so six digits stay:
  // 366150. A time far below one unit keeps none.
  const int kept = std::clamp(kSignificantDigits + std::min(shift, 0), 0, kSignificantDigits);
  const std::size_t zeros = static_cast<std::size_t>(std::max(shift, 0));
  std::string_view significant(rounded.mantissa, static_cast<std::size_t>(kept));
  significant.remove_prefix(std::min(significant.find_first_not_of('0'), significant.size()));

  DecimalDigits units;
  char* out = std::copy(significant.begin(), significant.end(), units.digits);
  // Zero stays a single digit, without appended zeros.
  if (out == units.digits) {
    *out++ = '0';
  } else {
    out = std::fill_n(out, zeros, '0');
  }
  units.length = static_cast<std::size_t>(out - units.digits);
  return units;
}

DecimalDigits CountWholeUnits(CueTime time, double frame_rate, int decimals) {
  if (time.IsFrame()) return CountWholeUnits(TimeInSeconds(time.FrameNumber(), frame_rate), decimals);
  std::uint64_t units = 0;
  CountWholeUnitsFast(time, frame_rate, decimals, units);
  DecimalDigits digits;
  digits.length = static_cast<std::size_t>(
      std::to_chars(digits.digits, digits.digits + DecimalDigits::kCapacity, units).ptr -
      digits.digits);
  return digits;
}

// Long division in place, safe because writing never overtakes reading. Dividing 366150 by 100
// leaves 3661 and returns 50.
unsigned DivideDigits(DecimalDigits& number, unsigned divisor) {
  unsigned remainder = 0;
  std::size_t length = 0;
  for (std::size_t i = 0; i < number.length; ++i) {
    const unsigned value = remainder * 10 + static_cast<unsigned>(number.digits[i] - '0');
    remainder = value % divisor;
    // Skips leading zeros of the quotient.
    if (length > 0 || value >= divisor) {
      number.digits[length++] = static_cast<char>('0' + value / divisor);
    }
  }
  if (length == 0) number.digits[length++] = '0';
  number.length = length;
  return remainder;
}
