#include "writers/powerdivx.h"

#include "timecode/clock.h"
#include "writers/conversion.h"
#include "writers/cue_text.h"

void WritePowerDivx(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  const Retiming retiming = settings.TimeRetiming();
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('{', ClockText(cue.start, frame_rate, ClockStyle::kPsb, retiming), "}{",
             ClockText(cue.end, frame_rate, ClockStyle::kPsb, retiming), '}', JoinedLines(cue, LineBreakMarkup::kBar));
  });
}
