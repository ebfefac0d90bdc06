#pragma once

#include <cstdint>

#include "common/cue.h"
#include "timecode/decimal_time.h"
#include "timecode/retiming.h"

// The whole milliseconds of the time. A frame time at frame_rate is cut after
// it is rounded to 11 significant digits, so 25 frames per second gives
// exactly 40 per frame; past the range of the result it counts as its largest
// value, and it throws std::invalid_argument unless frame_rate is positive and
// finite. A negative time counts as zero. The retiming moves the time and may
// round it to the nearest millisecond instead.
std::int64_t CountMilliseconds(CueTime time, double frame_rate, const Retiming& retiming = {});

// The millisecond counts of one conversion, made once by a writer: a frame
// time below 10 hours that no retiming changes is counted inline from one
// product, the rest by CountMilliseconds. Either way the count is
// CountMilliseconds'.
class StyledMilliseconds {
 public:
  StyledMilliseconds(double frame_rate, const Retiming& retiming = {})
      : frame_rate_(frame_rate), retiming_(retiming) {
    if (!retiming.ChangesTimes()) milliseconds_ = ShortFrameMilliseconds(frame_rate);
  }

  std::int64_t operator()(CueTime time) const {
    std::uint64_t milliseconds = 0;
    if (time.IsFrame() && time.FrameShift() == 0 &&
        milliseconds_.Count(time.FrameNumber(), milliseconds)) {
      return static_cast<std::int64_t>(milliseconds);
    }
    return CountMilliseconds(time, frame_rate_, retiming_);
  }

 private:
  // 10 hours keeps the rounding band of the product as narrow as the clocks' one.
  using ShortFrameMilliseconds = FrameUnitCounter<1000, std::uint64_t{10} * 3600 * 1000>;

  double frame_rate_;
  Retiming retiming_;
  ShortFrameMilliseconds milliseconds_;
};
