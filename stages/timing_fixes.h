#pragma once

#include <cstdint>
#include <optional>

#include "pipeline/cue_stage.h"
#include "pipeline/stage_settings.h"
#include "platform/diagnostics.h"
#include "stages/cue_copy.h"

// The fixes of a cue's end that look at the next cue, in this order:
// --fix-overlaps ends it at least the gap before the next starts, then
// --min-duration and --max-cps lengthen it, never into the next cue less the
// gap nor past --max-duration, then --max-duration shortens it. A next cue
// that starts at or before this one changes neither, and the pair is warned
// of. It reads one cue ahead, and marks the last cue given the last.
class TimingFixes final : public CueStage {
 public:
  TimingFixes(CueReader& source, const StageSettings& settings,
              Diagnostics* diagnostics)
      : CueStage(source), settings_(settings), diagnostics_(diagnostics) {}

  const Cue* Next() override;

 private:
  // The end of cue, given where the next cue starts (none after the last).
  std::int64_t FixedEnd(const Cue& cue, std::optional<std::int64_t> next_start);

  const StageSettings settings_;
  Diagnostics* const diagnostics_;
  CueCopy cues_[2];
  CueCopy* given_ = &cues_[0];
  CueCopy* ahead_ = &cues_[1];
  bool has_ahead_ = false;
  bool started_ = false;
  std::int64_t cues_given_ = 0;
};
