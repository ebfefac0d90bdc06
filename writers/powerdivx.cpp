#include "writers/powerdivx.h"

#include "timecode/clock.h"
#include "writers/conversion.h"
#include "writers/cue_text.h"

void WritePowerDivx(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('{', ClockText(cue.start, frame_rate, ClockStyle::kPsb), "}{",
             ClockText(cue.end, frame_rate, ClockStyle::kPsb), '}', JoinedLines(cue, LineBreakMarkup::kBar));
  });
}
