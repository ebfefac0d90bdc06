#include "writers/turbotitler_viplay.h"

#include "timecode/clock.h"
#include "writers/conversion.h"
#include "writers/cue_text.h"

void WriteTurboTitler(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kSsa> clock(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(clock(cue.start), ',',
             clock(cue.end), ",NTP ", JoinedLines(cue, LineBreakMarkup::kBar));
  });
}

void WriteViplay(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kVsf> clock(settings.frame_rate, settings.TimeRetiming());
  TextFileWriter& file = conversion.Output();
  file.Line("{* VIPLAY SUBTITLE FILE *}");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(clock(cue.start), '-', clock(cue.end), '=', JoinedLines(cue, LineBreakMarkup::kBar));
  });
}
