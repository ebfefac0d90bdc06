#include "timecode/milliseconds.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr int kSignificantDigits = 11;
constexpr std::int64_t kLargestMilliseconds = std::numeric_limits<std::int64_t>::max();

}  // namespace

std::int64_t CountMilliseconds(std::int32_t frame, double frame_rate) {
  if (!(frame_rate > 0) || std::isinf(frame_rate)) {
    throw std::invalid_argument("frame rate must be positive and finite");
  }
  const double seconds = frame / frame_rate;
  if (!(seconds > 0)) return 0;
  if (std::isinf(seconds)) return kLargestMilliseconds;

  // "d.dddddddddde+x": the correctly rounded 11-digit decimal, then its exponent.
  char text[32];
  const char* const text_end =
      std::to_chars(text, text + sizeof text, seconds, std::chars_format::scientific,
                    kSignificantDigits - 1)
          .ptr;
  std::int64_t mantissa = 0;
  const char* cursor = text;
  for (int digit = 0; digit < kSignificantDigits; ++digit) {
    if (*cursor == '.') ++cursor;
    mantissa = mantissa * 10 + (*cursor++ - '0');
  }
  const bool negative_exponent = cursor[1] == '-';
  int exponent = 0;
  std::from_chars(cursor + 2, text_end, exponent);
  if (negative_exponent) exponent = -exponent;

  // seconds = mantissa * 10^(exponent - 10), so milliseconds = mantissa * 10^(exponent - 7).
  const int shift = exponent - (kSignificantDigits - 1) + 3;
  std::int64_t milliseconds = mantissa;
  for (int cut = shift; cut < 0 && milliseconds > 0; ++cut) milliseconds /= 10;
  for (int zeros = 0; zeros < shift; ++zeros) {
    if (milliseconds > kLargestMilliseconds / 10) return kLargestMilliseconds;
    milliseconds *= 10;
  }
  return milliseconds;
}
