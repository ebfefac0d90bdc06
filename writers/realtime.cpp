#include "writers/realtime.h"

#include "input/realtime_reader.h"
#include "timecode/clock.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"

void WriteRealTime(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kSsa> clock(settings.frame_rate, settings.TimeRetiming());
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
    out.Line("<Time begin=\"", clock(cue.start), "\" end=\"", clock(cue.end), "\" /><clear/> ",
             JoinedLines(cue, LineBreakMarkup::kHtml));
  });
}

const Format kRealTimeFormat = {
    .name = "rt",
    .common_name = "RealTime",
    .label = "RealTime (*.RT)",
    .extension = ".Rt",
    .menu_number = 5,
    .write = WriteRealTime,
    .probe = RealTimeProbeScore,
    .open = OpenRealTimeReader,
};
