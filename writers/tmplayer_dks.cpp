#include "writers/tmplayer_dks.h"

#include "timecode/clock.h"
#include "writers/conversion.h"

void WriteTmPlayer(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(ClockText(cue.start_frame, frame_rate, ClockStyle::kTxt), '=', cue.text);
    out.Line(ClockText(cue.end_frame, frame_rate, ClockStyle::kTxt), '=');
  });
}

void WriteDks(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    const MarkedText text = MarkLineBreak(cue.text, LineBreakMarkup::kSub);
    out.Line('[', ClockText(cue.start_frame, frame_rate, ClockStyle::kPsb), ']', text.before_break,
             text.line_break, text.after_break);
    out.Line('[', ClockText(cue.end_frame, frame_rate, ClockStyle::kPsb), ']');
  });
}
