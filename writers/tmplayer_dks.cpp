#include "writers/tmplayer_dks.h"

#include "timecode/clock.h"
#include "writers/conversion.h"
#include "writers/cue_text.h"

void WriteTmPlayer(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  const Retiming retiming = settings.TimeRetiming();
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(ClockText(cue.start, frame_rate, ClockStyle::kTxt, retiming), '=', JoinedLines(cue, LineBreakMarkup::kBar));
    out.Line(ClockText(cue.end, frame_rate, ClockStyle::kTxt, retiming), '=');
  });
}

void WriteDks(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  const Retiming retiming = settings.TimeRetiming();
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('[', ClockText(cue.start, frame_rate, ClockStyle::kPsb, retiming), ']', JoinedLines(cue, LineBreakMarkup::kSub));
    out.Line('[', ClockText(cue.end, frame_rate, ClockStyle::kPsb, retiming), ']');
  });
}
