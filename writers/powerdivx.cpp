#include "writers/powerdivx.h"

#include "timecode/clock.h"
#include "writers/conversion.h"

void WritePowerDivx(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('{', ClockText(cue.start_frame, frame_rate, ClockStyle::kPsb), "}{",
             ClockText(cue.end_frame, frame_rate, ClockStyle::kPsb), '}', cue.text);
  });
}
