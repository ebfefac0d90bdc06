#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "pipeline/cue_stage.h"
#include "stages/cue_copy.h"

// Takes out the text for the hearing impaired (--remove-hi): spans in [] and
// (), also across the lines of a cue; speaker labels in capitals at a line's
// start ("JOHN:", "- MAN 2:"); lines of music signs alone. Where one line of
// a dialogue is left, its dash goes; a cue left without text is dropped. It
// reads one cue ahead, to mark the last cue given.
class RemoveHearingImpaired final : public CueStage {
 public:
  explicit RemoveHearingImpaired(CueReader& source) : CueStage(source) {}

  const Cue* Next() override;

 private:
  // Reads on to the next cue that keeps some text, into ahead_.
  void ReadAhead();
  // Gives cleaned the cue's text without the parts for the hearing impaired;
  // false where none is left.
  bool Clean(const Cue& cue, CueCopy& cleaned);

  CueCopy cues_[2];
  CueCopy* given_ = &cues_[0];
  CueCopy* ahead_ = &cues_[1];
  bool has_ahead_ = false;
  bool started_ = false;
  // For each line of the cue being cleaned, which bytes stay (1) or go (0).
  std::vector<std::vector<std::uint8_t>> kept_;
  std::vector<std::uint8_t> line_kept_;
  std::string text_;
  std::vector<StyleSpan> spans_;
};
