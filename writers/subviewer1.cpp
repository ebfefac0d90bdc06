#include "writers/subviewer1.h"

#include "timecode/clock.h"
#include "writers/conversion.h"

void WriteSubViewer1(const ShortString& input_file_name, const ShortString& output_base_name,
                     double frame_rate) {
  Conversion conversion(input_file_name, output_base_name, ".Sub");
  TextFileWriter& out = conversion.Output();
  out.Line("[TITLE]");
  out.Line();
  out.Line("[AUTHOR]");
  out.Line();
  out.Line("[SOURCE]");
  out.Line();
  out.Line("[PRG]");
  out.Line();
  out.Line("[FILEPATH]");
  out.Line();
  out.Line("[DELAY]");
  out.Line("0");
  out.Line("[CD TRACK]");
  out.Line("0");
  out.Line("[BEGIN]");
  out.Line("******** START SCRIPT ********");
  conversion.ForEachCue([&](const Cue& cue, bool) {
    out.Line('[', ClockText(cue.start_frame, frame_rate, "psb"), ']');
    out.Line(cue.text);
    out.Line('[', ClockText(cue.end_frame, frame_rate, "psb"), ']');
    out.Line();
  });
  out.Line("[end]");
  out.Line("******** END SCRIPT ********");
  conversion.Finish();
}
