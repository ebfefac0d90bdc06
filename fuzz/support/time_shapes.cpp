/*
 * Checks the form of a rendered time, character by character, without knowing the time itself. A
 * clock text is a run of hour digits followed by a tail that is held against the pattern for its
 * tag; a seconds text is checked by the place of its point, or by its digits alone.
 */
#include "support/time_shapes.h"

#include <charconv>

#include "common/short_string.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The form after the hours: "D" any digit, "M" a digit 0 to 5, anything else itself.
std::string_view ClockTailOf(std::string_view style_tag) {
  if (style_tag == "sub" || style_tag == "ssa") return ":MD:MD.DD";
  if (style_tag == "psb") return ":MD:MD";
  // The last 0 stands for itself: "01:02:05,500" fits and "01:02:05,505" does not.
  if (style_tag == "srt" || style_tag == "vsf") return ":MD:MD,DD0";
  if (style_tag == "txt") return ":MD:MD,D";
  return ":MD:MD:DD";
}

bool Matches(char c, char pattern) {
  if (pattern == 'D') return IsDigit(c);
  if (pattern == 'M') return c >= '0' && c <= '5';
  return c == pattern;
}

}  // namespace

bool HasClockShape(std::string_view text, std::string_view style_tag) {
  std::size_t hour_digits = 0;
  while (hour_digits < text.size() && IsDigit(text[hour_digits])) ++hour_digits;
  const bool cut = text.size() == ShortString::kCapacity;
  const std::string_view tail = ClockTailOf(style_tag);
  if (style_tag == "ssa") {
    if (hour_digits != 1) return false;
  } else {
    if (hour_digits < 2 && !(cut && hour_digits == text.size())) return false;
    // "07" and "100" are good hours, "007" is not.
    if (hour_digits > 2 && text[0] == '0') return false;
  }
  const std::string_view rest = text.substr(hour_digits);
  if (rest.size() > tail.size() || (rest.size() < tail.size() && !cut)) return false;
  for (std::size_t at = 0; at < rest.size(); ++at) {
    if (!Matches(rest[at], tail[at])) return false;
  }
  return true;
}

bool HasSecondsShape(std::string_view text, std::string_view style_tag) {
  if (style_tag == "sub") {
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos || point == 0 || point > 3) return false;
    if (text.size() != point + 3) return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (at != point && !IsDigit(text[at])) return false;
    }
    if (point > 1 && text[0] == '0') return false;
    // At most three digits are left here, so the conversion cannot overflow.
    unsigned whole = 0;
    std::from_chars(text.data(), text.data() + point, whole);
    return whole < 256;
  }
  if (text.size() < 2) return false;
  for (const char c : text) {
    if (!IsDigit(c)) return false;
  }
  // Half a second is "05" in tenths, so a leading zero is allowed in two digits but not in "005".
  return text.size() == 2 || text[0] != '0';
}
