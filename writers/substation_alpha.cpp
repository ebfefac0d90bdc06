#include "writers/substation_alpha.h"

#include "timecode/clock.h"
#include "writers/conversion.h"

void WriteSubStationAlpha(const InputFile& input, const ShortString& output_base_name,
                          double frame_rate) {
  Conversion conversion(input, output_base_name, ".Ssa");
  TextFileWriter& file = conversion.Output();
  file.Line("Synch Point: Side 1 0m00s");
  file.Line("Collisions: Normal");
  file.Line("Timer: 100.0000");
  file.Line("Style: Default,Arial,26,253436,0,16777215,0,-1,0,2,2,2,20,20,10,0,0");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    const MarkedText text = MarkLineBreak(cue.text, "ssa");
    out.Line("Dialogue: Marked=0,", ClockText(cue.start_frame, frame_rate, "ssa"), ',',
             ClockText(cue.end_frame, frame_rate, "ssa"), ",Default,NTP,0000,0000,0000,!Effect,",
             text.before_break, text.line_break, text.after_break);
  });
  conversion.Finish();
}

void WriteZeRog(const InputFile& input, const ShortString& output_base_name, double frame_rate) {
  Conversion conversion(input, output_base_name, ".Zeg");
  TextFileWriter& file = conversion.Output();
  file.Line("% Zero G 1.0");
  file.Line();
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    const MarkedText text = MarkLineBreak(cue.text, "zeg");
    out.Line("E 1 ", ClockText(cue.start_frame, frame_rate, "ssa"), ' ',
             ClockText(cue.end_frame, frame_rate, "ssa"), " Default NTP ", text.before_break,
             text.line_break, text.after_break);
  });
  conversion.Finish();
}
