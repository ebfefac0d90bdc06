#pragma once

#include <cstdint>

#include "common/cue.h"
#include "timecode/retiming.h"

// The whole milliseconds of the time. A frame time at frame_rate is cut after
// it is rounded to 11 significant digits, so 25 frames per second gives
// exactly 40 per frame; past the range of the result it counts as its largest
// value, and it throws std::invalid_argument unless frame_rate is positive and
// finite. A negative time counts as zero. The retiming moves the time and may
// round it to the nearest millisecond instead.
std::int64_t CountMilliseconds(CueTime time, double frame_rate, const Retiming& retiming = {});
