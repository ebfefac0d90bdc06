#include "writers/mplayer.h"

#include "input/mpl2_reader.h"
#include "input/mplayer_reader.h"
#include "timecode/seconds.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/output_frames.h"

void WriteMPlayer2(Conversion& conversion, const WriterSettings& settings) {
  const StyledTenths tenths(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('[', tenths(cue.start), "][", tenths(cue.end), ']',
             JoinedLines(cue, LineBreakMarkup::kBar));
  });
}

void WriteMPlayer(Conversion& conversion, const WriterSettings& settings) {
  const OutputFrames frames(settings);
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(frames.Start(cue), ',', frames.End(cue), ",0,", JoinedLines(cue, LineBreakMarkup::kBar));
  });
}

const Format kMPlayer2Format = {
    .name = "mpl2",
    .common_name = "MPL2",
    .label = "MPlayer2 (*.MPL)",
    .extension = ".mpl",
    .menu_number = 18,
    .write = WriteMPlayer2,
    .probe = Mpl2ProbeScore,
    .open = OpenMpl2Reader,
};

const Format kMPlayerFormat = {
    .name = "mplayer",
    .common_name = "MPlayer",
    .label = "MPlayer (*.MPL)",
    .extension = ".Mpl",
    .menu_number = 20,
    .write = WriteMPlayer,
    .frame_rate = FrameRateNeed::kNever,
    .writes_frame_numbers = true,
    .probe = MPlayerProbeScore,
    .times_are_frames = true,
    .open = OpenMPlayerReader,
};
