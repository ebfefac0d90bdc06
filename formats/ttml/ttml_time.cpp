#include "formats/ttml/ttml_time.h"

#include <cstddef>

namespace {

__extension__ using Wide = __int128;

// Past this a time is refused: far beyond any programme, far within int64.
constexpr std::int64_t kLongestMilliseconds = std::int64_t{1} << 50;
// Digits a count keeps: its whole part, and its fraction (the rest of which
// is read and dropped, as it is below a nanosecond).
constexpr std::size_t kMostWholeDigits = 15;
constexpr std::size_t kMostFractionDigits = 9;
// These rates keep every product within 128 bits.
constexpr std::int64_t kMostRate = 1'000'000;
constexpr std::int64_t kMostTickRate = 1'000'000'000'000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimmedXmlSpace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// Takes the digits at the front of text, at least least and at most most of
// them (more are refused); null where there are too few.
std::optional<std::int64_t> TakeDigits(std::string_view& text, std::size_t least,
                                       std::size_t most) {
  std::size_t count = 0;
  std::int64_t value = 0;
  while (count < text.size() && IsDigit(text[count])) {
    if (count == most) return std::nullopt;
    value = value * 10 + (text[count] - '0');
    ++count;
  }
  if (count < least) return std::nullopt;
  text.remove_prefix(count);
  return value;
}

// A fraction after its dot, as numerator / 10^digits.
struct Fraction {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
};
std::optional<Fraction> TakeFraction(std::string_view& text) {
  std::size_t count = 0;
  Fraction fraction;
  while (count < text.size() && IsDigit(text[count])) {
    if (count < kMostFractionDigits) {
      fraction.numerator = fraction.numerator * 10 + (text[count] - '0');
      fraction.denominator *= 10;
    }
    ++count;
  }
  if (count == 0) return std::nullopt;
  text.remove_prefix(count);
  return fraction;
}

// numerator / denominator seconds in milliseconds, to the nearest.
std::optional<std::int64_t> Milliseconds(Wide numerator, Wide denominator) {
  const Wide milliseconds = (numerator * 1000 + denominator / 2) / denominator;
  if (milliseconds > kLongestMilliseconds) return std::nullopt;
  return static_cast<std::int64_t>(milliseconds);
}

std::optional<std::int64_t> ParseClockTime(std::string_view text, const TtmlTimeRates& rates) {
  const std::optional<std::int64_t> hours = TakeDigits(text, 1, kMostWholeDigits - 5);
  if (!hours || !text.starts_with(':')) return std::nullopt;
  text.remove_prefix(1);
  const std::optional<std::int64_t> minutes = TakeDigits(text, 2, 2);
  if (!minutes || *minutes > 59 || !text.starts_with(':')) return std::nullopt;
  text.remove_prefix(1);
  const std::optional<std::int64_t> seconds = TakeDigits(text, 2, 2);
  if (!seconds || *seconds > 60) return std::nullopt;
  const Wide whole = Wide{*hours} * 3600 + *minutes * 60 + *seconds;
  if (text.empty()) return Milliseconds(whole, 1);
  if (text.front() == '.') {
    text.remove_prefix(1);
    const std::optional<Fraction> fraction = TakeFraction(text);
    if (!fraction || !text.empty()) return std::nullopt;
    return Milliseconds(whole * fraction->denominator + fraction->numerator,
                        fraction->denominator);
  }
  if (text.front() != ':') return std::nullopt;
  text.remove_prefix(1);
  const std::optional<std::int64_t> frames = TakeDigits(text, 1, kMostWholeDigits);
  if (!frames) return std::nullopt;
  std::int64_t sub_frames = 0;
  if (text.starts_with('.')) {
    text.remove_prefix(1);
    const std::optional<std::int64_t> taken = TakeDigits(text, 1, kMostWholeDigits);
    if (!taken) return std::nullopt;
    sub_frames = *taken;
  }
  if (!text.empty()) return std::nullopt;
  // seconds + (frames + sub_frames / sub_frame_rate) / effective frame rate
  const Wide frame_denominator =
      Wide{rates.sub_frame_rate} * rates.frame_rate * rates.multiplier_numerator;
  const Wide frame_numerator =
      (Wide{*frames} * rates.sub_frame_rate + sub_frames) * rates.multiplier_denominator;
  return Milliseconds(whole * frame_denominator + frame_numerator, frame_denominator);
}

std::optional<std::int64_t> ParseOffsetTime(std::string_view text, const TtmlTimeRates& rates) {
  const std::optional<std::int64_t> whole = TakeDigits(text, 1, kMostWholeDigits);
  if (!whole) return std::nullopt;
  Fraction fraction;
  if (text.starts_with('.')) {
    text.remove_prefix(1);
    const std::optional<Fraction> taken = TakeFraction(text);
    if (!taken) return std::nullopt;
    fraction = *taken;
  }
  // The unit, in seconds: unit_numerator / unit_denominator.
  Wide unit_numerator = 1;
  Wide unit_denominator = 1;
  if (text == "h") {
    unit_numerator = 3600;
  } else if (text == "m") {
    unit_numerator = 60;
  } else if (text == "s") {
  } else if (text == "ms") {
    unit_denominator = 1000;
  } else if (text == "f") {
    unit_numerator = rates.multiplier_denominator;
    unit_denominator = Wide{rates.frame_rate} * rates.multiplier_numerator;
  } else if (text == "t") {
    unit_numerator = rates.tick_denominator;
    unit_denominator = rates.tick_numerator;
  } else {
    return std::nullopt;
  }
  const Wide count = Wide{*whole} * fraction.denominator + fraction.numerator;
  return Milliseconds(count * unit_numerator, unit_denominator * fraction.denominator);
}

}  // namespace

std::optional<std::int64_t> ParseTtmlTime(std::string_view text, const TtmlTimeRates& rates) {
  text = TrimmedXmlSpace(text);
  if (text.find(':') != std::string_view::npos) return ParseClockTime(text, rates);
  return ParseOffsetTime(text, rates);
}

namespace {

std::optional<std::int64_t> ParseRate(std::string_view text, std::int64_t most) {
  text = TrimmedXmlSpace(text);
  const std::optional<std::int64_t> rate = TakeDigits(text, 1, 13);
  if (!rate || !text.empty() || *rate == 0 || *rate > most) return std::nullopt;
  return rate;
}

}  // namespace

std::optional<std::int64_t> ParseTtmlRate(std::string_view text) {
  return ParseRate(text, kMostRate);
}

std::optional<std::int64_t> ParseTtmlTickRate(std::string_view text) {
  return ParseRate(text, kMostTickRate);
}
