#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The rates by which a TTML document's frames and ticks are timed, from the
// ttp: attributes of its root, with TTML's defaults.
struct TtmlTimeRates {
  std::int64_t frame_rate = 30;
  // The effective frame rate is frame_rate * multiplier_numerator / multiplier_denominator.
  std::int64_t multiplier_numerator = 1;
  std::int64_t multiplier_denominator = 1;
  std::int64_t sub_frame_rate = 1;
  // Ticks a second, as a fraction: given, else the effective frame rate times
  // the sub-frame rate where the frame rate is given, else 1.
  std::int64_t tick_numerator = 1;
  std::int64_t tick_denominator = 1;
};

// A time expression of TTML in milliseconds, rounded to the nearest: clock
// time ("01:02:03", "01:02:03.25", "01:02:03:12", "01:02:03:12.1") or offset
// time ("1.5h", "90m", "2s", "40ms", "12f", "9000t"). Null where the text is
// no time expression or the time is past some 30,000 years.
std::optional<std::int64_t> ParseTtmlTime(std::string_view text, const TtmlTimeRates& rates);

// A positive whole number as the ttp: rate attributes write it, up to a
// million (ticks: up to a trillion, as a tick rate of 10 MHz is common); null otherwise.
std::optional<std::int64_t> ParseTtmlRate(std::string_view text);
std::optional<std::int64_t> ParseTtmlTickRate(std::string_view text);
