#pragma once

#include <cstdint>

#include "pipeline/cue_stage.h"
#include "pipeline/stage_settings.h"

// Maps every time by a straight line (--sync, or --change-fps of an input
// timed in milliseconds), to the nearest millisecond; a time that would fall
// below zero becomes zero.
class Retime final : public CueStage {
 public:
  Retime(CueReader& source, const TimeMapping& mapping)
      : CueStage(source), mapping_(mapping) {}

  const Cue* Next() override {
    const Cue* cue = Source().Next();
    if (cue == nullptr) return nullptr;
    const std::int64_t start = Mapped(cue->start.MillisecondCount());
    const std::int64_t end = Mapped(cue->end.MillisecondCount());
    retimed_ = *cue;
    retimed_.start.MoveTo(start);
    retimed_.end.MoveTo(end);
    return &retimed_;
  }

 private:
  std::int64_t Mapped(std::int64_t milliseconds) const {
    const double distance = static_cast<double>(milliseconds - mapping_.old_origin);
    const std::int64_t moved = NearestWhole(distance * mapping_.scale);
    std::int64_t mapped = 0;
    // A time past the counts stays at the end it passed.
    if (__builtin_add_overflow(mapping_.new_origin, moved, &mapped)) {
      mapped = moved > 0 ? INT64_MAX : INT64_MIN;
    }
    return mapped;
  }

  const TimeMapping mapping_;
  Cue retimed_;
};
