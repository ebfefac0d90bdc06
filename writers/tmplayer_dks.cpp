#include "writers/tmplayer_dks.h"

#include "timecode/clock.h"
#include "writers/conversion.h"

void WriteTmPlayer(const InputFile& input, const ShortString& output_base_name, double frame_rate) {
  Conversion conversion(input, output_base_name, ".Txt");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(ClockText(cue.start_frame, frame_rate, "txt"), '=', cue.text);
    out.Line(ClockText(cue.end_frame, frame_rate, "txt"), '=');
  });
  conversion.Finish();
}

void WriteDks(const InputFile& input, const ShortString& output_base_name, double frame_rate) {
  Conversion conversion(input, output_base_name, ".Dks");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    const MarkedText text = MarkLineBreak(cue.text, "sub");
    out.Line('[', ClockText(cue.start_frame, frame_rate, "psb"), ']', text.before_break,
             text.line_break, text.after_break);
    out.Line('[', ClockText(cue.end_frame, frame_rate, "psb"), ']');
  });
  conversion.Finish();
}
