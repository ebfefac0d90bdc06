#include "timecode/clock.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "timecode/decimal_time.h"

namespace {

enum class ClockStyle { kSub, kSsa, kPsb, kMilliseconds, kTenths, kColonHundredths };

ClockStyle ClockStyleOf(std::string_view style_tag) {
  if (style_tag == "sub") return ClockStyle::kSub;
  if (style_tag == "ssa") return ClockStyle::kSsa;
  if (style_tag == "psb") return ClockStyle::kPsb;
  if (style_tag == "srt" || style_tag == "vsf") return ClockStyle::kMilliseconds;
  if (style_tag == "txt") return ClockStyle::kTenths;
  return ClockStyle::kColonHundredths;
}

char* PutTwoDigits(char* out, unsigned value) {
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
  return out + 2;
}

// hours are decimal digits without leading zeros; the other fields are below
// 100. The text is laid out whole and then cut to 255 characters, since the
// hours of an absurd time can fill it on their own.
ShortString LayOutClock(std::string_view hours, unsigned minutes, unsigned seconds,
                        unsigned hundredths, ClockStyle style) {
  char text[DecimalDigits::kCapacity + 16];
  char* out = text;
  if (style == ClockStyle::kSsa) {
    *out++ = hours.back();
  } else {
    if (hours.size() < 2) *out++ = '0';
    out = std::copy(hours.begin(), hours.end(), out);
  }
  *out++ = ':';
  out = PutTwoDigits(out, minutes);
  *out++ = ':';
  out = PutTwoDigits(out, seconds);
  switch (style) {
    case ClockStyle::kSub:
    case ClockStyle::kSsa:
      *out++ = '.';
      out = PutTwoDigits(out, hundredths);
      break;
    case ClockStyle::kPsb:
      break;
    case ClockStyle::kMilliseconds:
      *out++ = ',';
      out = PutTwoDigits(out, hundredths);
      *out++ = '0';
      break;
    case ClockStyle::kTenths:
      *out++ = ',';
      *out++ = static_cast<char>('0' + hundredths / 10);
      break;
    case ClockStyle::kColonHundredths:
      *out++ = ':';
      out = PutTwoDigits(out, hundredths);
      break;
  }
  return ShortString(std::string_view(text, static_cast<std::size_t>(out - text)));
}

}  // namespace

ShortString FrameToClock(std::int32_t frame, double frame_rate, std::string_view style_tag) {
  const double seconds = TimeInSeconds(frame, frame_rate);
  const ClockStyle style = ClockStyleOf(style_tag);
  if (const std::optional<std::uint64_t> hundredths = CountWholeUnitsFast(seconds, 2)) {
    const std::uint64_t whole_seconds = *hundredths / 100;
    const std::uint64_t hours = whole_seconds / 3600;
    char hours_text[24];
    char* hours_end = hours_text;
    if (hours < 100) {
      hours_end = PutTwoDigits(hours_text, static_cast<unsigned>(hours));
    } else {
      hours_end = std::to_chars(hours_text, hours_text + sizeof hours_text, hours).ptr;
    }
    // Two digits below ten hours as well: LayOutClock adds no zero to them.
    return LayOutClock(std::string_view(hours_text, static_cast<std::size_t>(hours_end - hours_text)),
                       static_cast<unsigned>(whole_seconds / 60 % 60),
                       static_cast<unsigned>(whole_seconds % 60),
                       static_cast<unsigned>(*hundredths % 100), style);
  }
  DecimalDigits time = CountHundredths(seconds);
  const unsigned hundredths = DivideDigits(time, 100);
  const unsigned whole_seconds = DivideDigits(time, 60);
  const unsigned minutes = DivideDigits(time, 60);
  return LayOutClock(time.View(), minutes, whole_seconds, hundredths, style);
}
