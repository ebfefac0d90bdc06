#pragma once

#include <cstdint>

// The whole milliseconds (cut) in frame / frame_rate seconds, after the time is
// rounded to 11 significant digits, so 25 frames per second gives exactly 40 per
// frame. A negative time counts as zero; a time past the range of the result
// counts as its largest value. Throws std::invalid_argument unless frame_rate is
// positive and finite.
std::int64_t CountMilliseconds(std::int32_t frame, double frame_rate);
