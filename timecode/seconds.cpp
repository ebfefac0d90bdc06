#include "timecode/seconds.h"

#include <charconv>

#include "timecode/decimal_time.h"

namespace {

constexpr unsigned kSubSonicCycleSeconds = 256;

}  // namespace

ShortString FrameToSeconds(std::int32_t frame, double frame_rate, std::string_view style_tag) {
  DecimalDigits time = CountHundredths(frame, frame_rate);
  ShortString text;
  if (style_tag == "sub") {
    const unsigned hundredths = DivideDigits(time, 100);
    const unsigned cycle_seconds = DivideDigits(time, kSubSonicCycleSeconds);
    char digits[4];
    const char* const digits_end = std::to_chars(digits, digits + sizeof digits, cycle_seconds).ptr;
    text.Append(std::string_view(digits, static_cast<std::size_t>(digits_end - digits)));
    text.Append('.');
    text.Append(static_cast<char>('0' + hundredths / 10));
    text.Append(static_cast<char>('0' + hundredths % 10));
  } else {
    DivideDigits(time, 10);  // the hundredths digit is cut
    if (time.length < 2) text.Append('0');
    text.Append(time.View());
  }
  return text;
}
