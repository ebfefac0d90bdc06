#include "writers/turbotitler_viplay.h"

#include "input/turbotitler_reader.h"
#include "input/viplay_reader.h"
#include "timecode/clock.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"

void WriteTurboTitler(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kSsa> clock(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(clock(cue.start), ',',
             clock(cue.end), ",NTP ", JoinedLines(cue, LineBreakMarkup::kBar));
  });
}

void WriteViplay(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kVsf> clock(settings.frame_rate, settings.TimeRetiming());
  TextFileWriter& file = conversion.Output();
  file.Line("{* VIPLAY SUBTITLE FILE *}");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(clock(cue.start), '-', clock(cue.end), '=', JoinedLines(cue, LineBreakMarkup::kBar));
  });
}

const Format kTurboTitlerFormat = {
    .name = "tts",
    .common_name = "TurboTitler",
    .label = "TurboTitler (*.TTS)",
    .extension = ".Tts",
    .menu_number = 13,
    .write = WriteTurboTitler,
    .probe = TurboTitlerProbeScore,
    .open = OpenTurboTitlerReader,
};

const Format kViplayFormat = {
    .name = "vsf",
    .common_name = "Viplay Subtitle File",
    .label = "Viplay Subtitle File (*.VSF)",
    .extension = ".Vsf",
    .menu_number = 14,
    .write = WriteViplay,
    .probe = ViplayProbeScore,
    .open = OpenViplayReader,
};
