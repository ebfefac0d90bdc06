#include "writers/powerdivx.h"

#include "timecode/clock.h"
#include "writers/conversion.h"

void WritePowerDivx(const InputFile& input, const ShortString& output_base_name,
                    double frame_rate) {
  Conversion conversion(input, output_base_name, ".Psb");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('{', ClockText(cue.start_frame, frame_rate, "psb"), "}{",
             ClockText(cue.end_frame, frame_rate, "psb"), '}', cue.text);
  });
  conversion.Finish();
}
