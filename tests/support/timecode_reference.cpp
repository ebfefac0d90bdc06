/*
 * Works out expected times independently of floating-point formatting. ReferenceOf turns a frame
 * into seconds as an exact decimal string, rounds it to 11 significant digits and cuts it to
 * hundredths. ReferenceClock and ReferenceSeconds then lay the result out as each tag requires.
 */
#include "support/timecode_reference.h"

#include <cmath>

namespace {

// Multiplies a decimal string in place from its last digit: "25" times 5 leaves 5 and carries 2,
// then 2 and carries 1, giving "125".
void MultiplyDigits(std::string& digits, int factor) {
  int carry = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    const int value = (*it - '0') * factor + carry;
    *it = static_cast<char>('0' + value % 10);
    carry = value / 10;
  }
  while (carry > 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
    carry /= 10;
  }
}

std::string TwoDigits(std::uint64_t value) {
  return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

}  // namespace

ReferenceTime ReferenceOf(std::int32_t frame, double rate) {
  const double seconds = frame / rate;
  // Written as a negation so that NaN, like zero and negative times, gives zero.
  if (!(seconds > 0)) return {0, "00"};
  int binary_exponent = 0;
  const double fraction = std::frexp(seconds, &binary_exponent);
  // The fraction of a double has at most 53 significant bits, so scaling by 2^53 gives a whole
  // number and the conversion loses nothing.
  std::string digits = std::to_string(static_cast<std::uint64_t>(std::ldexp(fraction, 53)));
  binary_exponent -= 53;
  // seconds = digits / 10^scale exactly.
  int scale = 0;
  for (; binary_exponent > 0; --binary_exponent) MultiplyDigits(digits, 2);
  // Halving equals multiplying by 5 and moving the decimal point one place, so each step raises
  // scale by one.
  for (; binary_exponent < 0; ++binary_exponent, ++scale) MultiplyDigits(digits, 5);

  if (digits.size() > 11) {
    const std::string rest = digits.substr(11);
    // Same length as rest, so comparing the strings compares the numbers. An exact half rounds to
    // the even digit.
    const std::string half = "5" + std::string(rest.size() - 1, '0');
    scale -= static_cast<int>(rest.size());
    digits.resize(11);
    if (rest > half || (rest == half && (digits.back() - '0') % 2 == 1)) {
      std::size_t at = digits.size();
      while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
      // All digits were 9: 99999999999 becomes 100000000000, with scale unchanged.
      if (at == 0) {
        digits.insert(digits.begin(), '1');
      } else {
        ++digits[at - 1];
      }
    }
  }
  // Guarantees two decimals, and also brings a negative scale back up by appending zeros.
  for (; scale < 2; ++scale) digits += '0';
  // Leaves at least one digit before the point: "5" with scale 2 becomes "005", read as 0 and
  // "05".
  if (static_cast<int>(digits.size()) <= scale) {
    digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
  }
  const std::size_t point = digits.size() - static_cast<std::size_t>(scale);
  return {std::stoull(digits.substr(0, point)), digits.substr(point, 2)};
}

ReferenceTime ReferenceOfHundredths(std::uint64_t hundredths) {
  return {hundredths / 100, TwoDigits(hundredths % 100)};
}

std::string ReferenceClock(const ReferenceTime& time, const std::string& tag) {
  const std::uint64_t hours = time.whole_seconds / 3600;
  std::string hours_text = std::to_string(hours);
  if (hours_text.size() < 2) hours_text.insert(0, "0");
  const char separator = tag == "sub" || tag == "ssa" || tag == "psb"   ? '.'
                         : tag == "srt" || tag == "txt" || tag == "vsf" ? ','
                                                                        : ':';
  std::string base = hours_text + ":" + TwoDigits(time.whole_seconds / 60 % 60) + ":" +
                     TwoDigits(time.whole_seconds % 60) + separator + time.hundredths;
  if (tag == "srt" || tag == "vsf") base += "0";
  // Keeps only the last digit of the hours, so 12 hours start with "2:".
  if (tag == "ssa") base.erase(0, hours_text.size() - 1);
  // Removes the separator and both hundredths digits.
  if (tag == "psb") base.resize(base.size() - 3);
  if (tag == "txt") base.pop_back();
  return base;
}

std::string ReferenceSeconds(const ReferenceTime& time, const std::string& tag) {
  // Whole seconds wrap at 256 here: 300 seconds and "25" give "44.25". Other tags get tenths
  // without a point, so 12 and "34" give "123".
  if (tag == "sub") return std::to_string(time.whole_seconds % 256) + "." + time.hundredths;
  return std::to_string(time.whole_seconds) + time.hundredths.substr(0, 1);
}

std::string_view TagOf(ClockStyle style) {
  for (const ClockStyleTag& known : kClockStyleTags) {
    if (known.style == style) return known.tag;
  }
  // A style missing from the table gives "?" instead of failing.
  return "?";
}

std::string_view TagOf(SecondsStyle style) {
  for (const SecondsStyleTag& known : kSecondsStyleTags) {
    if (known.style == style) return known.tag;
  }
  return "?";
}
