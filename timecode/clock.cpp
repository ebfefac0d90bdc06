#include "timecode/clock.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "common/copy_bytes.h"
#include "timecode/decimal_time.h"

namespace {

// How a style edits the base text "HH:MM:SS" separator "FF".
struct ClockStyle {
  char separator;
  bool last_hour_digit_only;
  int tail_change;  // characters added (+) or cut (-) at the end
};

// The nine characters after the hours: ":MM:SS", the separator, "FF".
constexpr int kBaseTailLength = 9;

ClockStyle ClockStyleOf(std::string_view style_tag) {
  if (style_tag == "sub") return {'.', false, 0};
  if (style_tag == "ssa") return {'.', true, 0};
  if (style_tag == "psb") return {'.', false, -3};
  if (style_tag == "srt" || style_tag == "vsf") return {',', false, +1};
  if (style_tag == "txt") return {',', false, -1};
  return {':', false, 0};
}

constexpr std::array<char, 200> MakeDigitPairs() {
  std::array<char, 200> pairs{};
  for (std::size_t value = 0; value < 100; ++value) {
    pairs[2 * value] = static_cast<char>('0' + value / 10);
    pairs[2 * value + 1] = static_cast<char>('0' + value % 10);
  }
  return pairs;
}
constexpr std::array<char, 200> kDigitPairs = MakeDigitPairs();

// The two digits of value, below 100, as they lie in memory in a little-endian word.
std::uint64_t DigitPair(unsigned value) {
  std::uint16_t pair;
  std::memcpy(&pair, &kDigitPairs[2 * value], 2);
  return pair;
}

// value is below 100.
void PutTwoDigits(char* out, unsigned value) { std::memcpy(out, &kDigitPairs[2 * value], 2); }

// Ten characters at out: the base tail and the "0" that the millisecond styles append.
void PutTail(char* out, unsigned minutes, unsigned seconds, unsigned hundredths, char separator) {
  out[0] = ':';
  PutTwoDigits(out + 1, minutes);
  out[3] = ':';
  PutTwoDigits(out + 4, seconds);
  out[6] = separator;
  PutTwoDigits(out + 7, hundredths);
  out[9] = '0';
}

// Any hours, given as decimal digits without leading zeros, cut to 255
// characters in all, since the hours of an absurd time can fill them on their
// own. Returns the end of the text.
char* PutClock(char* out, std::string_view hours, unsigned minutes, unsigned seconds,
               unsigned hundredths, ClockStyle style) {
  char* const start = out;
  if (style.last_hour_digit_only) {
    *out++ = hours.back();
  } else {
    if (hours.size() < 2) *out++ = '0';
    CopyBytes(out, hours.data(), hours.size());
    out += hours.size();
  }
  PutTail(out, minutes, seconds, hundredths, style.separator);
  out += kBaseTailLength + style.tail_change;
  return start +
         std::min<std::size_t>(static_cast<std::size_t>(out - start), ShortString::kCapacity);
}

// Hours below 100, on a little-endian machine. Every position is fixed:
// "HH:MM:SS", then the separator, "FF" and "0". Built in registers and stored
// as two whole words; sixteen bytes are always stored.
char* PutTwoDigitHourClock(char* out, unsigned hours, unsigned minutes, unsigned seconds,
                           unsigned hundredths, ClockStyle style) {
  std::uint64_t head = DigitPair(hours) | std::uint64_t{':'} << 16 | DigitPair(minutes) << 24 |
                       std::uint64_t{':'} << 40 | DigitPair(seconds) << 48;
  std::uint64_t tail = static_cast<unsigned char>(style.separator) | DigitPair(hundredths) << 8 |
                       std::uint64_t{'0'} << 24;
  if (style.last_hour_digit_only) {
    head = head >> 8 | tail << 56;
    tail >>= 8;
  }
  std::memcpy(out, &head, sizeof head);
  std::memcpy(out + 8, &tail, sizeof tail);
  return out + 2 + kBaseTailLength + style.tail_change - (style.last_hour_digit_only ? 1 : 0);
}

char* PutFrameClock(char* out, std::int32_t frame, double frame_rate, std::string_view style_tag) {
  const double seconds = TimeInSeconds(frame, frame_rate);
  const ClockStyle style = ClockStyleOf(style_tag);
  std::uint64_t hundredths = 0;
  if (CountWholeUnitsFast(seconds, 2, hundredths)) {
    // Below 10^11 hundredths, so the whole seconds fit in 32 bits.
    const auto whole_seconds = static_cast<std::uint32_t>(hundredths / 100);
    const auto fraction = static_cast<unsigned>(hundredths - std::uint64_t{whole_seconds} * 100);
    const std::uint32_t hours = whole_seconds / 3600;
    const std::uint32_t minutes_and_seconds = whole_seconds - hours * 3600;
    const std::uint32_t minutes = minutes_and_seconds / 60;
    const std::uint32_t seconds_left = minutes_and_seconds - minutes * 60;
    if (hours < 100 && std::endian::native == std::endian::little) {
      return PutTwoDigitHourClock(out, hours, minutes, seconds_left, fraction, style);
    }
    char hours_text[16];
    const char* const hours_end =
        std::to_chars(hours_text, hours_text + sizeof hours_text, hours).ptr;
    return PutClock(out,
                    std::string_view(hours_text, static_cast<std::size_t>(hours_end - hours_text)),
                    minutes, seconds_left, fraction, style);
  }
  DecimalDigits time = CountHundredths(seconds);
  const unsigned hundredths_left = DivideDigits(time, 100);
  const unsigned whole_seconds = DivideDigits(time, 60);
  const unsigned minutes = DivideDigits(time, 60);
  return PutClock(out, time.View(), minutes, whole_seconds, hundredths_left, style);
}

}  // namespace

char* ClockText::PutInto(char* out) const {
  return PutFrameClock(out, frame_, frame_rate_, style_tag_);
}

ShortString FrameToClock(std::int32_t frame, double frame_rate, std::string_view style_tag) {
  char text[ClockText::kMostBytes];
  const char* const end = ClockText(frame, frame_rate, style_tag).PutInto(text);
  return ShortString(std::string_view(text, static_cast<std::size_t>(end - text)));
}
