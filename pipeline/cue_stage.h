#pragma once

#include <cstdint>

#include "pipeline/cue_reader.h"

// One step between the reader and the writer: it takes the cues of the step
// before it (its source) and gives them on, changed, held back or joined as
// its option asks. A stage holds at most a cue or two ahead, so that memory
// stays flat for any input; what it gives lasts until its next call.
class CueStage : public CueReader {
 public:
  explicit CueStage(CueReader& source) : source_(source) {}
  std::int64_t LineOfLastCue() const override { return source_.LineOfLastCue(); }

 protected:
  CueReader& Source() { return source_; }

 private:
  CueReader& source_;
};
