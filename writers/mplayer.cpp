#include "writers/mplayer.h"

#include "timecode/seconds.h"
#include "writers/conversion.h"
#include "writers/cue_text.h"
#include "writers/output_frames.h"

void WriteMPlayer2(Conversion& conversion, const WriterSettings& settings) {
  const StyledTenths tenths(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('[', tenths(cue.start), "][", tenths(cue.end), ']',
             JoinedLines(cue, LineBreakMarkup::kBar));
  });
}

void WriteMPlayer(Conversion& conversion, const WriterSettings& settings) {
  const OutputFrames frames(settings);
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(frames.Start(cue), ',', frames.End(cue), ",0,", JoinedLines(cue, LineBreakMarkup::kBar));
  });
}
