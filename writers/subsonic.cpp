#include "writers/subsonic.h"

#include "input/subsonic_reader.h"
#include "timecode/seconds.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"

void WriteSubSonic(Conversion& conversion, const WriterSettings& settings) {
  const StyledSeconds seconds(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    const CycledSeconds start = seconds(cue.start);
    const CycledSeconds end = seconds(cue.end);
    // The two display lines run together.
    out.Line("1 ", start, " \\ ~:\\", JoinedLines(cue, LineBreakMarkup::kNone));
    // Times restart in every 256-second span: an end in a later span would read
    // as an earlier time.
    if (end.Cycle() == start.Cycle()) out.Line("1 ", end);
  });
}

const Format kSubSonicFormat = {
    .name = "subsonic",
    .common_name = "SubSonic",
    .label = "SubSonic (*.SUB)",
    .extension = ".sub",
    .menu_number = 17,
    .write = WriteSubSonic,
    .probe = SubSonicProbeScore,
    .open = OpenSubSonicReader,
};
