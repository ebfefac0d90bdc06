#include "stages/requested_stages.h"

#include "stages/disorder_warning.h"
#include "stages/last_cue_marking.h"
#include "stages/line_breaking.h"
#include "stages/merge_same.h"
#include "stages/remove_hearing_impaired.h"
#include "stages/retime.h"
#include "stages/shift.h"
#include "stages/timing_fixes.h"

void AddRequestedStages(Conversion& conversion, const WriterSettings& settings) {
  if (settings.reading.warn_of_disorder && settings.diagnostics != nullptr) {
    conversion.AddStage<DisorderWarning>(*settings.diagnostics);
  }
  const StageSettings& stages = settings.stages;
  if (stages.retiming) conversion.AddStage<Retime>(*stages.retiming);
  if (settings.shift_milliseconds != 0) conversion.AddStage<Shift>(settings.shift_milliseconds);
  if (stages.remove_hearing_impaired) conversion.AddStage<RemoveHearingImpaired>();
  if (stages.merge_same) conversion.AddStage<MergeSame>(stages.merge_gap_milliseconds);
  if (stages.max_line_length > 0) {
    conversion.AddStage<LineBreaking>(static_cast<std::size_t>(stages.max_line_length));
  }
  const bool fixes_timing = stages.fix_overlaps || stages.min_duration_milliseconds ||
                            stages.max_duration_milliseconds || stages.max_characters_per_second;
  if (fixes_timing) conversion.AddStage<TimingFixes>(stages, settings.diagnostics);
  // The cues that --remove-hi drops may have been the last: a stage that
  // reads ahead marks the last cue anew.
  if (stages.remove_hearing_impaired && !stages.merge_same && !fixes_timing) {
    conversion.AddStage<LastCueMarking>();
  }
}
