#include "writers/realtime.h"

#include "timecode/clock.h"
#include "writers/conversion.h"

void WriteRealTime(const ShortString& input_file_name, const ShortString& output_base_name,
                   double frame_rate) {
  Conversion conversion(input_file_name, output_base_name, ".Rt");
  TextFileWriter& out = conversion.Output();
  out.Line("<Window");
  out.Line("  Width    = \"640\"");
  out.Line("  Height   = \"480\"");
  out.Line("  WordWrap = \"True\"");
  out.Line("  Loop     = \"True\"");
  out.Line(">");
  out.Line();
  // The window is left open: no closing element follows the last cue.
  conversion.ForEachCue([&](const Cue& cue, bool) {
    const MarkedText text = MarkedLineBreak(cue.text, "srt");
    out.Line("<Time begin=\"", ClockText(cue.start_frame, frame_rate, "ssa"), "\" end=\"",
             ClockText(cue.end_frame, frame_rate, "ssa"), "\" /><clear/> ",
             text.before_break, text.line_break, text.after_break);
  });
  conversion.Finish();
}
