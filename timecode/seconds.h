#pragma once

#include <cstdint>
#include <string_view>

#include "common/short_string.h"

// frame / frame_rate as seconds text, cut, never rounded up: for the tag "sub"
// the seconds within a 256-second cycle with two decimals ("44.48"), for any
// other tag the whole tenths of a second, at least two digits ("3004", "04").
// Throws std::invalid_argument unless frame_rate is positive and finite.
ShortString FrameToSeconds(std::int32_t frame, double frame_rate, std::string_view style_tag);
