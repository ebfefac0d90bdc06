#include "writers/subsonic.h"

#include "timecode/seconds.h"
#include "writers/conversion.h"
#include "writers/cue_text.h"

void WriteSubSonic(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  const Retiming retiming = settings.TimeRetiming();
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    // The two display lines run together.
    out.Line("1 ", TimeToSeconds(cue.start, frame_rate, SecondsStyle::kSub, retiming), " \\ ~:\\",
             JoinedLines(cue, LineBreakMarkup::kNone));
    // Times restart in every 256-second span: an end in a later span would read
    // as an earlier time.
    if (TimeToSecondsCycle(cue.end, frame_rate, retiming) ==
        TimeToSecondsCycle(cue.start, frame_rate, retiming)) {
      out.Line("1 ", TimeToSeconds(cue.end, frame_rate, SecondsStyle::kSub, retiming));
    }
  });
}
