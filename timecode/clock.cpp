#include "timecode/clock.h"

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

void AppendTwoDigits(ShortString& text, unsigned value) {
  text.Append(static_cast<char>('0' + value / 10));
  text.Append(static_cast<char>('0' + value % 10));
}

}  // namespace

ShortString FrameToClock(std::int32_t frame, double frame_rate, std::string_view style_tag) {
  DecimalDigits time = CountHundredths(frame, frame_rate);
  const unsigned hundredths = DivideDigits(time, 100);
  const unsigned seconds = DivideDigits(time, 60);
  const unsigned minutes = DivideDigits(time, 60);
  const std::string_view hours = time.View();
  const ClockStyle style = ClockStyleOf(style_tag);

  ShortString clock;
  if (style == ClockStyle::kSsa) {
    clock.Append(hours.back());
  } else {
    if (hours.size() < 2) clock.Append('0');
    clock.Append(hours);
  }
  clock.Append(':');
  AppendTwoDigits(clock, minutes);
  clock.Append(':');
  AppendTwoDigits(clock, seconds);
  switch (style) {
    case ClockStyle::kSub:
    case ClockStyle::kSsa:
      clock.Append('.');
      AppendTwoDigits(clock, hundredths);
      break;
    case ClockStyle::kPsb:
      break;
    case ClockStyle::kMilliseconds:
      clock.Append(',');
      AppendTwoDigits(clock, hundredths);
      clock.Append('0');
      break;
    case ClockStyle::kTenths:
      clock.Append(',');
      clock.Append(static_cast<char>('0' + hundredths / 10));
      break;
    case ClockStyle::kColonHundredths:
      clock.Append(':');
      AppendTwoDigits(clock, hundredths);
      break;
  }
  return clock;
}
