#include "writers/powerdivx.h"

#include "input/powerdivx_reader.h"
#include "timecode/clock.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"

void WritePowerDivx(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kPsb> clock(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('{', clock(cue.start), "}{",
             clock(cue.end), '}', JoinedLines(cue, LineBreakMarkup::kBar));
  });
}

const Format kPowerDivxFormat = {
    .name = "psb",
    .common_name = "PowerDivx",
    .label = "PowerDivx (*.PSB)",
    .extension = ".Psb",
    .menu_number = 4,
    .write = WritePowerDivx,
    .probe = PowerDivxProbeScore,
    .open = OpenPowerDivxReader,
};
