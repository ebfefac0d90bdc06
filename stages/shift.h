#pragma once

#include <cstdint>

#include "pipeline/cue_stage.h"

// Moves every cue by a count of milliseconds (--shift): a time that would
// become negative becomes zero; a frame time keeps its frame and carries the
// move, which the writer adds once it has timed the frame.
class Shift final : public CueStage {
 public:
  Shift(CueReader& source, std::int64_t milliseconds)
      : CueStage(source), milliseconds_(milliseconds) {}

  const Cue* Next() override {
    const Cue* cue = Source().Next();
    if (cue == nullptr) return nullptr;
    moved_ = *cue;
    moved_.start = cue->start.MovedBy(milliseconds_);
    moved_.end = cue->end.MovedBy(milliseconds_);
    return &moved_;
  }

 private:
  const std::int64_t milliseconds_;
  Cue moved_;
};
