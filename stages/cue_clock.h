#pragma once

#include <cmath>
#include <cstdint>

#include "common/cue.h"

// The times of the stages that compare or move them, in milliseconds: a frame
// time is timed at the input's rate, and a frame time given a new time keeps
// its frame and carries the move, so that a frame-numbered target still
// writes its frames from the input's.
class CueClock {
 public:
  explicit CueClock(double frame_rate) : frame_rate_(frame_rate) {}

  std::int64_t MillisecondsOf(CueTime time) const {
    if (!time.IsFrame()) return time.MillisecondCount();
    return std::llround(static_cast<double>(time.FrameNumber()) * 1000.0 / frame_rate_) +
           time.FrameShift();
  }

  // The time of the kind of original, at milliseconds (never below zero).
  CueTime At(CueTime original, std::int64_t milliseconds) const {
    if (milliseconds < 0) milliseconds = 0;
    if (!original.IsFrame()) return CueTime::Milliseconds(milliseconds);
    return original.MovedBy(milliseconds - MillisecondsOf(original));
  }

 private:
  double frame_rate_;
};
