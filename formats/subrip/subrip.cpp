#include "formats/subrip/subrip.h"

#include <cstdint>

#include "formats/subrip/subrip_reader.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/style_markup.h"
#include "pipeline/writer_settings.h"
#include "timecode/clock.h"

namespace {

void WriteSubRip(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kSrt> clock(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachNumberedCue([&](TextBuffer& out, const Cue& cue, std::int64_t number) {
    // Nearly every cue is plain text: all of it in one call.
    if (cue.styles.empty() && cue.alignment == 0) {
      out.Line(number, "\r\n", clock(cue.start), " --> ", clock(cue.end), "\r\n",
               DisplayLines(cue), "\r\n");
      return;
    }
    out.Line(number, "\r\n", clock(cue.start), " --> ", clock(cue.end));
    WriteSpannedDisplayLines(out, cue, StyleMarkup::kSubRip);
    out.Line();
  });
}

}  // namespace

const Format kSubRipFormat = {
    .name = "srt",
    .common_name = "SubRip",
    .label = "SubRip (*.SRT)",
    .extension = ".Srt",
    .menu_number = 8,
    .write = WriteSubRip,
    .probe = SubRipProbeScore,
    .open = OpenSubRipReader,
};
