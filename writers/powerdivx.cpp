#include "writers/powerdivx.h"

#include "timecode/clock.h"
#include "writers/conversion.h"
#include "writers/cue_text.h"

void WritePowerDivx(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kPsb> clock(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('{', clock(cue.start), "}{",
             clock(cue.end), '}', JoinedLines(cue, LineBreakMarkup::kBar));
  });
}
