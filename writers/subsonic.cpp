#include "writers/subsonic.h"

#include "timecode/seconds.h"
#include "writers/conversion.h"
#include "writers/cue_text.h"

void WriteSubSonic(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    // The two display lines run together.
    out.Line("1 ", TimeToSeconds(cue.start, frame_rate, SecondsStyle::kSub), " \\ ~:\\",
             JoinedLines(cue, LineBreakMarkup::kNone));
    // Times restart in every 256-second span: an end in a later span would read
    // as an earlier time.
    if (TimeToSecondsCycle(cue.end, frame_rate) ==
        TimeToSecondsCycle(cue.start, frame_rate)) {
      out.Line("1 ", TimeToSeconds(cue.end, frame_rate, SecondsStyle::kSub));
    }
  });
}
