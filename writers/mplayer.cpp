#include "writers/mplayer.h"

#include "timecode/seconds.h"
#include "writers/conversion.h"
#include "writers/cue_text.h"
#include "writers/output_frames.h"

void WriteMPlayer2(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  const Retiming retiming = settings.TimeRetiming();
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('[', TenthsText(cue.start, frame_rate, retiming), "][",
             TenthsText(cue.end, frame_rate, retiming), ']',
             JoinedLines(cue, LineBreakMarkup::kBar));
  });
}

void WriteMPlayer(Conversion& conversion, const WriterSettings& settings) {
  const OutputFrames frames(settings);
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(frames.Start(cue), ',', frames.End(cue), ",0,", JoinedLines(cue, LineBreakMarkup::kBar));
  });
}
