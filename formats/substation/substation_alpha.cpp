#include "formats/substation/substation_alpha.h"

#include "formats/substation/substation_reader.h"
#include "formats/substation/substation_scripts.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/style_markup.h"
#include "timecode/clock.h"

void WriteSubStationAlpha(Conversion& conversion, const WriterSettings& settings) {
  if (settings.clean) {
    WriteSubStationAlphaScript(conversion, settings);
    return;
  }
  const StyledClock<ClockStyle::kSsa> clock(settings.frame_rate, settings.TimeRetiming());
  TextFileWriter& file = conversion.Output();
  file.Line("Synch Point: Side 1 0m00s");
  file.Line("Collisions: Normal");
  file.Line("Timer: 100.0000");
  file.Line("Style: Default,Arial,26,253436,0,16777215,0,-1,0,2,2,2,20,20,10,0,0");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Write("Dialogue: Marked=0,", clock(cue.start), ',', clock(cue.end),
              ",Default,NTP,0000,0000,0000,!Effect,");
    WriteStyledLines(out, cue, StyleMarkup::kSubStation, LineBreakMarkup::kSsa);
    out.Line();
  });
}

const Format kSubStationAlphaFormat = {
    .name = "ssa",
    .common_name = "SubStation Alpha",
    .label = "SubStation Alpha (*.SSA)",
    .extension = ".Ssa",
    .menu_number = 9,
    .write = WriteSubStationAlpha,
    .probe = SubStationProbeScore,
    .open = OpenSubStationReader,
};

