#pragma once

#include <cstdint>

#include "common/cue.h"
#include "common/short_string.h"
#include "timecode/retiming.h"

// How a time is written as a count, named after the format that writes it so.
enum class SecondsStyle {
  kSub,  // the seconds within a 256-second cycle with two decimals ("44.48")
  kMpl,  // the whole tenths of a second, at least two digits ("3004", "04")
};

// The time as seconds text in the style, cut, never rounded up, unless the
// retiming rounds to the unit the style shows. For a frame time at
// frame_rate, throws std::invalid_argument unless frame_rate is positive and
// finite.
ShortString TimeToSeconds(CueTime time, double frame_rate, SecondsStyle style,
                          const Retiming& retiming = {});

// The 256-second cycle of the kSub text that the time falls in (0 for
// the first 256 seconds), taken from the same rounded time as the text, so a
// time shown as "0.00" always opens a new cycle. A double: tiny rates give
// cycles far beyond any integer's range.
double TimeToSecondsCycle(CueTime time, double frame_rate, const Retiming& retiming = {});
