#include "writers/tmplayer_dks.h"

#include "input/dks_reader.h"
#include "input/tmplayer_reader.h"
#include "timecode/clock.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"

void WriteTmPlayer(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kTxt> clock(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(clock(cue.start), '=', JoinedLines(cue, LineBreakMarkup::kBar));
    out.Line(clock(cue.end), '=');
  });
}

void WriteDks(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kPsb> clock(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('[', clock(cue.start), ']', JoinedLines(cue, LineBreakMarkup::kSub));
    out.Line('[', clock(cue.end), ']');
  });
}

const Format kTmPlayerFormat = {
    .name = "tmplayer",
    .common_name = "TMPlayer",
    .label = "TMPlayer (*.TXT)",
    .extension = ".Txt",
    .menu_number = 12,
    .write = WriteTmPlayer,
    .probe = TmPlayerProbeScore,
    .open = OpenTmPlayerReader,
};

const Format kDksFormat = {
    .name = "dks",
    .common_name = "DKS",
    .label = "DKS Subtitle Format (*.DKS)",
    .extension = ".Dks",
    .menu_number = 19,
    .write = WriteDks,
    .probe = DksProbeScore,
    .open = OpenDksReader,
};
