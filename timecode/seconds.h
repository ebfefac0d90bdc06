#pragma once

#include <cstdint>
#include <string_view>

#include "common/short_string.h"

// frame / frame_rate as seconds text, cut, never rounded up: for the tag "sub"
// the seconds within a 256-second cycle with two decimals ("44.48"), for any
// other tag the whole tenths of a second, at least two digits ("3004", "04").
// Throws std::invalid_argument unless frame_rate is positive and finite.
ShortString FrameToSeconds(std::int32_t frame, double frame_rate, std::string_view style_tag);

// The 256-second cycle of the "sub" text that the frame's time falls in (0 for
// the first 256 seconds), taken from the same rounded time as the text, so a
// time shown as "0.00" always opens a new cycle. A double: tiny rates give
// cycles far beyond any integer's range.
double FrameToSecondsCycle(std::int32_t frame, double frame_rate);
