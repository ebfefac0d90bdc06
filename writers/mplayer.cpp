#include "writers/mplayer.h"

#include "timecode/seconds.h"
#include "writers/conversion.h"

void WriteMPlayer2(const InputFile& input, const ShortString& output_base_name, double frame_rate) {
  Conversion conversion(input, output_base_name, ".mpl");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('[', FrameToSeconds(cue.start_frame, frame_rate, "mpl"), "][",
             FrameToSeconds(cue.end_frame, frame_rate, "mpl"), ']', cue.text);
  });
  conversion.Finish();
}

void WriteMPlayer(const InputFile& input, const ShortString& output_base_name,
                  double /*frame_rate*/) {
  Conversion conversion(input, output_base_name, ".Mpl");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(cue.start_frame_text, ',', cue.end_frame_text, ",0,", cue.text);
  });
  conversion.Finish();
}
