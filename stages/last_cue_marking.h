#pragma once

#include <utility>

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
    std::swap(given_, ahead_);
    ReadAhead();
    given_->TheCue().is_last = !has_ahead_;
    return &given_->TheCue();
  }

 private:
  void ReadAhead() {
    const Cue* cue = Source().Next();
    has_ahead_ = cue != nullptr;
    if (has_ahead_) ahead_->Assign(*cue);
  }

  CueCopy cues_[2];
  CueCopy* given_ = &cues_[0];
  CueCopy* ahead_ = &cues_[1];
  bool has_ahead_ = false;
  bool started_ = false;
};
