#include "writers/jaco_sub.h"

#include "timecode/clock.h"
#include "writers/conversion.h"
#include "writers/cue_text.h"

void WriteJacoSub(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  const Retiming retiming = settings.TimeRetiming();
  TextFileWriter& file = conversion.Output();
  file.Line("#T100");
  file.Line();
  file.Line("# Directive entries");
  file.Line("#D");
  for (int directive = 1; directive <= 29; ++directive) file.Line("#D", directive);
  file.Line();
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(ClockText(cue.start, frame_rate, ClockStyle::kSsa, retiming), ' ',
             ClockText(cue.end, frame_rate, ClockStyle::kSsa, retiming), " {NTP} ", JoinedLines(cue, LineBreakMarkup::kSsa));
  });
}
