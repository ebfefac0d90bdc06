#pragma once

#include "pipeline/format.h"

// Scenarist SCC: CEA-608 caption codes for 29.97 frames per second video, a
// line of byte pairs at each timecode. Read: pop-on, roll-up and paint-on
// captions of channel 1; written: pop-on captions at drop-frame timecodes.
extern const Format kSccFormat;
