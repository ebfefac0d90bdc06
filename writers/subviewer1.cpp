#include "writers/subviewer1.h"

#include "input/subviewer1_reader.h"
#include "timecode/clock.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"

void WriteSubViewer1(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kPsb> clock(settings.frame_rate, settings.TimeRetiming());
  TextFileWriter& file = conversion.Output();
  file.Line("[TITLE]");
  file.Line();
  file.Line("[AUTHOR]");
  file.Line();
  file.Line("[SOURCE]");
  file.Line();
  file.Line("[PRG]");
  file.Line();
  file.Line("[FILEPATH]");
  file.Line();
  file.Line("[DELAY]");
  file.Line("0");
  file.Line("[CD TRACK]");
  file.Line("0");
  file.Line("[BEGIN]");
  file.Line("******** START SCRIPT ********");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('[', clock(cue.start), ']');
    out.Line(JoinedLines(cue, LineBreakMarkup::kBar));
    out.Line('[', clock(cue.end), ']');
    out.Line();
  });
  file.Line("[end]");
  file.Line("******** END SCRIPT ********");
}

const Format kSubViewer1Format = {
    .name = "subviewer1",
    .common_name = "SubViewer 1.0",
    .label = "SubViewer 1.0 (*.SUB)",
    .extension = ".Sub",
    .menu_number = 10,
    .write = WriteSubViewer1,
    .probe = SubViewer1ProbeScore,
    .open = OpenSubViewer1Reader,
};
