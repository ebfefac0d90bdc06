#include "stages/disorder_warning.h"

#include <string>

namespace {

// A time as a number that orders the times of the kind one reader gives.
std::int64_t OrderOf(CueTime time) {
  return time.IsFrame() ? time.FrameNumber() : time.MillisecondCount();
}

}  // namespace

const Cue* DisorderWarning::Next() {
  const Cue* cue = Source().Next();
  if (cue == nullptr) {
    if (first_disorder_ == 0) return nullptr;
    diagnostics_.Warn(
        first_disorder_line_ != 0
            ? "line " + std::to_string(first_disorder_line_) +
                  ": a cue starts before the one above it or ends before it starts; "
                  "the cues are written as they come"
            : "cue " + std::to_string(first_disorder_) +
                  ": it starts before the one above it or ends before it starts; "
                  "the cues are written as they come");
    first_disorder_ = 0;
    return nullptr;
  }
  ++cues_;
  const std::int64_t start = OrderOf(cue->start);
  // Only the first disorder is told: after it no cue is tested.
  if (first_disorder_ == 0 && (start < last_start_ || OrderOf(cue->end) < start)) {
    first_disorder_ = cues_;
    first_disorder_line_ = Source().LineOfLastCue();
  }
  last_start_ = start;
  return cue;
}
