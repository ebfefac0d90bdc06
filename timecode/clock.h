#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/short_string.h"
#include "timecode/decimal_time.h"

// The clock text of frame / frame_rate seconds in the style named by the tag:
// "sub" HH:MM:SS.FF, "ssa" H:MM:SS.FF (last hour digit only), "psb" HH:MM:SS,
// "srt" and "vsf" HH:MM:SS,FF0, "txt" HH:MM:SS,F, any other tag HH:MM:SS:FF.
// Digits are cut, never rounded up; hours past 99 take as many digits as they
// need. Throws std::invalid_argument unless frame_rate is positive and finite.
ShortString FrameToClock(std::int32_t frame, double frame_rate, std::string_view style_tag);

// FrameToClock as a part for TextFileWriter: the text is made right in the
// writer's buffer, with no copy between.
class ClockText {
 public:
  // Room for the hours of the largest time before the cut, and the fixed part.
  static constexpr std::size_t kMostBytes = DecimalDigits::kCapacity + 16;

  ClockText(std::int32_t frame, double frame_rate, std::string_view style_tag)
      : frame_(frame), frame_rate_(frame_rate), style_tag_(style_tag) {}
  std::size_t MostBytes() const { return kMostBytes; }
  // Stores the text at out, which has MostBytes() of room; returns its end.
  char* PutInto(char* out) const;

 private:
  std::int32_t frame_;
  double frame_rate_;
  std::string_view style_tag_;
};
