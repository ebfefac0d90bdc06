#include "writers/macsub_pjs.h"

#include <algorithm>
#include <string_view>

#include "input/macsub_reader.h"
#include "input/pjs_reader.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/output_frames.h"

namespace {

// The spaces that right-align a frame text in seven columns; a longer text goes out whole.
std::string_view PjsPadding(std::string_view frame_text) {
  constexpr std::string_view kField = "       ";
  return kField.substr(std::min(frame_text.size(), kField.size()));
}

}  // namespace

void WriteMacSub(Conversion& conversion, const WriterSettings& settings) {
  const OutputFrames frames(settings);
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('/', frames.Start(cue));
    WriteDisplayLines(out, cue);
    out.Line('/', frames.End(cue));
  });
}

void WritePjs(Conversion& conversion, const WriterSettings& settings) {
  const OutputFrames frames(settings);
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    const FrameText start = frames.Start(cue);
    const FrameText end = frames.End(cue);
    out.Line(PjsPadding(start), std::string_view(start), ',', PjsPadding(end),
             std::string_view(end), ", \"", JoinedLines(cue, LineBreakMarkup::kBar), '"');
  });
}

const Format kMacSubFormat = {
    .name = "macsub",
    .common_name = "MacSub",
    .label = "MacSub (*.SCR)",
    .extension = ".Scr",
    .menu_number = 2,
    .write = WriteMacSub,
    .frame_rate = FrameRateNeed::kNever,
    .writes_frame_numbers = true,
    .probe = MacSubProbeScore,
    .times_are_frames = true,
    .open = OpenMacSubReader,
};

const Format kPjsFormat = {
    .name = "pjs",
    .common_name = "Phoenix Japanimation Society",
    .label = "Phoenix Japanimati On Society (*.PJS)",
    .extension = ".Pjs",
    .menu_number = 3,
    .write = WritePjs,
    .frame_rate = FrameRateNeed::kNever,
    .writes_frame_numbers = true,
    .probe = PjsProbeScore,
    .times_are_frames = true,
    .open = OpenPjsReader,
};
