#pragma once

#include <cstdint>

#include "pipeline/cue_stage.h"
#include "stages/cue_copy.h"

// Merges consecutive cues of the same text, markup and breaks included, that
// are at most a gap apart (--merge-same): the merged cue runs from the first
// start to the last end. It reads one cue ahead, and marks the last cue
// given the last.
class MergeSame final : public CueStage {
 public:
  MergeSame(CueReader& source, std::int64_t gap_milliseconds)
      : CueStage(source), gap_milliseconds_(gap_milliseconds) {}

  const Cue* Next() override;
  bool CuesLastOneCallMore() const override { return true; }

 private:
  const std::int64_t gap_milliseconds_;
  LookAheadCopies copies_;
  bool has_ahead_ = false;
  bool started_ = false;
};

// Whether two cues show the same text: their lines, spans and place.
bool HaveSameText(const Cue& first, const Cue& second);
