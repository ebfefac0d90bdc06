#include "writers/subsonic.h"

#include "timecode/seconds.h"
#include "writers/conversion.h"

void WriteSubSonic(const InputFile& input, const ShortString& output_base_name, double frame_rate) {
  Conversion conversion(input, output_base_name, ".sub");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    // The two display lines run together.
    const TextLines lines = SplitTextLines(cue.text);
    out.Line("1 ", FrameToSeconds(cue.start_frame, frame_rate, "sub"), " \\ ~:\\", lines.first_line,
             lines.second_line);
    // Times restart in every 256-second span: an end in a later span would read
    // as an earlier time.
    if (FrameToSecondsCycle(cue.end_frame, frame_rate) ==
        FrameToSecondsCycle(cue.start_frame, frame_rate)) {
      out.Line("1 ", FrameToSeconds(cue.end_frame, frame_rate, "sub"));
    }
  });
  conversion.Finish();
}
