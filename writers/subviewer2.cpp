#include "writers/subviewer2.h"

#include "input/subviewer2_reader.h"
#include "timecode/clock.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"

void WriteSubViewer2(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kSub> clock(settings.frame_rate, settings.TimeRetiming());
  TextFileWriter& file = conversion.Output();
  file.Line("[INFORMATION]");
  file.Line("[AUTHOR]");
  file.Line("[SOURCE]");
  file.Line("[PRG]");
  file.Line("[FILEPATH]");
  file.Line("[DELAY]");
  file.Line("[CD TRACK]");
  file.Line("[COMMENT]");
  file.Line("[END INFORMATION]");
  file.Line();
  file.Line("[SUBTITLE]");
  file.Line("[COLF]&HFFFFFF,[STYLE]no,[SIZE]18,[FONT]Arial");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(clock(cue.start), ',', clock(cue.end));
    out.Line(JoinedLines(cue, LineBreakMarkup::kSub));
    // Entries are separated, not terminated: the file ends with the last text line.
    if (!cue.is_last) out.Line();
  });
}

const Format kSubViewer2Format = {
    .name = "subviewer2",
    .common_name = "SubViewer 2.0",
    .label = "SubViewer 2.0 (*.SUB)",
    .extension = ".Sub",
    .menu_number = 11,
    .write = WriteSubViewer2,
    .probe = SubViewer2ProbeScore,
    .open = OpenSubViewer2Reader,
};
