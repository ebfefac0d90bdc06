#pragma once

#include <cmath>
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
    retimed_ = *cue;
    retimed_.start = Mapped(cue->start);
    retimed_.end = Mapped(cue->end);
    return &retimed_;
  }

 private:
  CueTime Mapped(CueTime time) const {
    const double distance = static_cast<double>(time.MillisecondCount() - mapping_.old_origin);
    return time.At(mapping_.new_origin + std::llround(distance * mapping_.scale));
  }

  const TimeMapping mapping_;
  Cue retimed_;
};
