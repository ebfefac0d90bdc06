#pragma once

#include <cmath>
#include <cstdint>

#include "pipeline/cue_stage.h"
#include "pipeline/stage_settings.h"
#include "stages/cue_clock.h"

// Maps every time by a straight line (--sync, or --change-fps of an input
// timed in milliseconds), to the nearest millisecond; a time that would fall
// below zero becomes zero.
class Retime final : public CueStage {
 public:
  Retime(CueReader& source, const TimeMapping& mapping, CueClock clock)
      : CueStage(source), mapping_(mapping), clock_(clock) {}

  const Cue* Next() override {
    const Cue* cue = Source().Next();
    if (cue == nullptr) return nullptr;
    retimed_ = *cue;
    retimed_.start = Mapped(cue->start);
    retimed_.end = Mapped(cue->end);
    return &retimed_;
  }

 private:
  CueTime Mapped(CueTime time) const {
    const double distance = static_cast<double>(clock_.MillisecondsOf(time) - mapping_.old_origin);
    return clock_.At(time, mapping_.new_origin + std::llround(distance * mapping_.scale));
  }

  const TimeMapping mapping_;
  const CueClock clock_;
  Cue retimed_;
};
