#include "writers/subsonic.h"

#include "timecode/seconds.h"
#include "writers/conversion.h"
#include "writers/cue_text.h"

void WriteSubSonic(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  const Retiming retiming = settings.TimeRetiming();
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    const CycledSeconds start(cue.start, frame_rate, retiming);
    const CycledSeconds end(cue.end, frame_rate, retiming);
    // The two display lines run together.
    out.Line("1 ", start, " \\ ~:\\", JoinedLines(cue, LineBreakMarkup::kNone));
    // Times restart in every 256-second span: an end in a later span would read
    // as an earlier time.
    if (end.Cycle() == start.Cycle()) out.Line("1 ", end);
  });
}
