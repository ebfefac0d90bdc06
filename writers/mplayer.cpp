#include "writers/mplayer.h"

#include "timecode/seconds.h"
#include "writers/conversion.h"

void WriteMPlayer2(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('[', FrameToSeconds(cue.start_frame, frame_rate, SecondsStyle::kMpl), "][",
             FrameToSeconds(cue.end_frame, frame_rate, SecondsStyle::kMpl), ']', cue.text);
  });
}

void WriteMPlayer(Conversion& conversion, const WriterSettings& /*settings*/) {
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(cue.start_frame_text, ',', cue.end_frame_text, ",0,", cue.text);
  });
}
