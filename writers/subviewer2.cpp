#include "writers/subviewer2.h"

#include "timecode/clock.h"
#include "writers/conversion.h"

void WriteSubViewer2(const ShortString& input_file_name, const ShortString& output_base_name,
                     double frame_rate) {
  Conversion conversion(input_file_name, output_base_name, ".Sub");
  TextFileWriter& out = conversion.Output();
  out.Line("[INFORMATION]");
  out.Line("[AUTHOR]");
  out.Line("[SOURCE]");
  out.Line("[PRG]");
  out.Line("[FILEPATH]");
  out.Line("[DELAY]");
  out.Line("[CD TRACK]");
  out.Line("[COMMENT]");
  out.Line("[END INFORMATION]");
  out.Line();
  out.Line("[SUBTITLE]");
  out.Line("[COLF]&HFFFFFF,[STYLE]no,[SIZE]18,[FONT]Arial");
  conversion.ForEachCue([&](const Cue& cue, bool is_last) {
    out.Line(ClockText(cue.start_frame, frame_rate, "sub"), ',',
             ClockText(cue.end_frame, frame_rate, "sub"));
    const MarkedText text = MarkedLineBreak(cue.text, "sub");
    out.Line(text.before_break, text.line_break, text.after_break);
    // Entries are separated, not terminated: the file ends with the last text line.
    if (!is_last) out.Line();
  });
  conversion.Finish();
}
