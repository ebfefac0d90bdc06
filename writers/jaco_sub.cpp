#include "writers/jaco_sub.h"

#include "timecode/clock.h"
#include "writers/conversion.h"

void WriteJacoSub(const InputFile& input, const ShortString& output_base_name, double frame_rate) {
  Conversion conversion(input, output_base_name, ".Jss");
  TextFileWriter& file = conversion.Output();
  file.Line("#T100");
  file.Line();
  file.Line("# Directive entries");
  file.Line("#D");
  for (int directive = 1; directive <= 29; ++directive) file.Line("#D", directive);
  file.Line();
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    const MarkedText text = MarkLineBreak(cue.text, "ssa");
    out.Line(ClockText(cue.start_frame, frame_rate, "ssa"), ' ',
             ClockText(cue.end_frame, frame_rate, "ssa"), " {NTP} ", text.before_break,
             text.line_break, text.after_break);
  });
  conversion.Finish();
}
