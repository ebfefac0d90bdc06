#include "writers/tmplayer_dks.h"

#include "timecode/clock.h"
#include "writers/conversion.h"
#include "writers/cue_text.h"

void WriteTmPlayer(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kTxt> clock(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(clock(cue.start), '=', JoinedLines(cue, LineBreakMarkup::kBar));
    out.Line(clock(cue.end), '=');
  });
}

void WriteDks(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kPsb> clock(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('[', clock(cue.start), ']', JoinedLines(cue, LineBreakMarkup::kSub));
    out.Line('[', clock(cue.end), ']');
  });
}
