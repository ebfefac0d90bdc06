#include "writers/subsonic.h"

#include "timecode/seconds.h"
#include "writers/conversion.h"

void WriteSubSonic(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    // The two display lines run together.
    const TextLines lines = SplitTextLines(cue.text);
    out.Line("1 ", FrameToSeconds(cue.start_frame, frame_rate, SecondsStyle::kSub), " \\ ~:\\",
             lines.first_line, lines.second_line);
    // Times restart in every 256-second span: an end in a later span would read
    // as an earlier time.
    if (FrameToSecondsCycle(cue.end_frame, frame_rate) ==
        FrameToSecondsCycle(cue.start_frame, frame_rate)) {
      out.Line("1 ", FrameToSeconds(cue.end_frame, frame_rate, SecondsStyle::kSub));
    }
  });
}
