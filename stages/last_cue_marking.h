#pragma once

#include "pipeline/cue_stage.h"
#include "stages/cue_copy.h"

// Marks the last cue given the last, reading one cue ahead: after a stage
// that drops cues and reads none ahead itself.
class LastCueMarking final : public CueStage {
 public:
  explicit LastCueMarking(CueReader& source) : CueStage(source) {}

  const Cue* Next() override {
    if (!started_) {
      started_ = true;
      ReadAhead();
    }
    if (!has_ahead_) return nullptr;
    copies_.Advance();
    ReadAhead();
    copies_.Given().TheCue().is_last = !has_ahead_;
    return &copies_.Given().TheCue();
  }
  bool CuesLastOneCallMore() const override { return true; }

 private:
  void ReadAhead() {
    const Cue* cue = Source().Next();
    has_ahead_ = cue != nullptr;
    if (has_ahead_) copies_.Ahead().Assign(*cue);
  }

  LookAheadCopies copies_;
  bool has_ahead_ = false;
  bool started_ = false;
};
