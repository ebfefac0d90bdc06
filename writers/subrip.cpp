#include "writers/subrip.h"

#include <cstdint>

#include "timecode/clock.h"
#include "writers/conversion.h"
#include "writers/cue_text.h"
#include "writers/style_markup.h"

void WriteSubRip(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  const Retiming retiming = settings.TimeRetiming();
  conversion.ForEachNumberedCue([&](TextBuffer& out, const Cue& cue, std::int64_t number) {
    out.Line(number, "\r\n", ClockText(cue.start, frame_rate, ClockStyle::kSrt, retiming), " --> ",
             ClockText(cue.end, frame_rate, ClockStyle::kSrt, retiming));
    WriteStyledDisplayLines(out, cue, StyleMarkup::kSubRip);
    out.Line();
  });
}
