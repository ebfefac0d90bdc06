#include "writers/turbotitler_viplay.h"

#include "timecode/clock.h"
#include "writers/conversion.h"
#include "writers/cue_text.h"

void WriteTurboTitler(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  const Retiming retiming = settings.TimeRetiming();
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(ClockText(cue.start, frame_rate, ClockStyle::kSsa, retiming), ',',
             ClockText(cue.end, frame_rate, ClockStyle::kSsa, retiming), ",NTP ", JoinedLines(cue, LineBreakMarkup::kBar));
  });
}

void WriteViplay(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  const Retiming retiming = settings.TimeRetiming();
  TextFileWriter& file = conversion.Output();
  file.Line("{* VIPLAY SUBTITLE FILE *}");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(ClockText(cue.start, frame_rate, ClockStyle::kVsf, retiming), '-',
             ClockText(cue.end, frame_rate, ClockStyle::kVsf, retiming), '=', JoinedLines(cue, LineBreakMarkup::kBar));
  });
}
