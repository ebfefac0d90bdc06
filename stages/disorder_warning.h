#pragma once

#include <cstdint>

#include "platform/diagnostics.h"
#include "pipeline/cue_stage.h"

// Gives the cues on as they come, and once they are all given, warns of the
// first that starts before the one above it or ends before it starts, by its
// input line where the source names one, else by its count.
class DisorderWarning final : public CueStage {
 public:
  DisorderWarning(CueReader& source, Diagnostics& diagnostics)
      : CueStage(source), diagnostics_(diagnostics) {}

  const Cue* Next() override;

 private:
  Diagnostics& diagnostics_;
  std::int64_t cues_ = 0;
  // The first cue starts after this.
  std::int64_t last_start_ = INT64_MIN;
  // The count and the input line of the first cue out of order; 0 until one is.
  std::int64_t first_disorder_ = 0;
  std::int64_t first_disorder_line_ = 0;
};
