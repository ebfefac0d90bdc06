#include "writers/mplayer.h"

#include "timecode/seconds.h"
#include "writers/conversion.h"
#include "writers/cue_text.h"

void WriteMPlayer2(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('[', TimeToSeconds(cue.start, frame_rate, SecondsStyle::kMpl), "][",
             TimeToSeconds(cue.end, frame_rate, SecondsStyle::kMpl), ']', JoinedLines(cue, LineBreakMarkup::kBar));
  });
}

void WriteMPlayer(Conversion& conversion, const WriterSettings& /*settings*/) {
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(cue.start_frame_text, ',', cue.end_frame_text, ",0,", JoinedLines(cue, LineBreakMarkup::kBar));
  });
}
