#pragma once

#include <cstdint>
#include <string_view>

#include "common/short_string.h"

// The clock text of frame / frame_rate seconds in the style named by the tag:
// "sub" HH:MM:SS.FF, "ssa" H:MM:SS.FF (last hour digit only), "psb" HH:MM:SS,
// "srt" and "vsf" HH:MM:SS,FF0, "txt" HH:MM:SS,F, any other tag HH:MM:SS:FF.
// Digits are cut, never rounded up; hours past 99 take as many digits as they
// need. Throws std::invalid_argument unless frame_rate is positive and finite.
ShortString FrameToClock(std::int32_t frame, double frame_rate, std::string_view style_tag);
