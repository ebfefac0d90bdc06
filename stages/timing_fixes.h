#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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
  TimingFixes(CueReader& source, const StageSettings& settings, Diagnostics* diagnostics);

  const Cue* Next() override;

 private:
  // The end of cue, given the next cue (null after the last).
  std::int64_t FixedEnd(const Cue& cue, const Cue* next);

  // Apart from FixedEnd, which runs for every cue.
  void WarnOfPairOutOfOrder();
  // How long characters take to read at --max-cps, in whole milliseconds
  // rounded up.
  std::int64_t ReadingMilliseconds(std::size_t characters) const;

  // Takes the source's next cue as the cue ahead: a copy of it where the
  // source does not keep it through the call after.
  void ReadAhead();

  const StageSettings settings_;
  Diagnostics* const diagnostics_;
  const bool source_keeps_cues_;
  // ReadingMilliseconds of the counts of most cues, worked out once.
  std::vector<std::int64_t> reading_milliseconds_;
  LookAheadCopies copies_;
  // Null after the last cue.
  const Cue* ahead_ = nullptr;
  // The cue given where a fix changed it, its views into the cue ahead it was.
  Cue given_;
  bool started_ = false;
  std::int64_t cues_given_ = 0;
};
