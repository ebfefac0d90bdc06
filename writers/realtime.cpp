#include "writers/realtime.h"

#include "timecode/clock.h"
#include "writers/conversion.h"

void WriteRealTime(const InputFile& input, const ShortString& output_base_name, double frame_rate) {
  Conversion conversion(input, output_base_name, ".Rt");
  TextFileWriter& file = conversion.Output();
  file.Line("<Window");
  file.Line("  Width    = \"640\"");
  file.Line("  Height   = \"480\"");
  file.Line("  WordWrap = \"True\"");
  file.Line("  Loop     = \"True\"");
  file.Line(">");
  file.Line();
  // The window is left open: no closing element follows the last cue.
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    const MarkedText text = MarkLineBreak(cue.text, "srt");
    out.Line("<Time begin=\"", ClockText(cue.start_frame, frame_rate, "ssa"), "\" end=\"",
             ClockText(cue.end_frame, frame_rate, "ssa"), "\" /><clear/> ", text.before_break,
             text.line_break, text.after_break);
  });
  conversion.Finish();
}
