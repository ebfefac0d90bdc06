#include "writers/subrip.h"

#include <cstdint>

#include "timecode/clock.h"
#include "writers/conversion.h"

void WriteSubRip(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  conversion.ForEachNumberedCue([&](TextBuffer& out, const Cue& cue, std::int64_t number) {
    out.Line(number);
    out.Line(ClockText(cue.start_frame, frame_rate, ClockStyle::kSrt), " --> ",
             ClockText(cue.end_frame, frame_rate, ClockStyle::kSrt));
    const TextLines lines = SplitTextLines(cue.text);
    out.Line(lines.first_line);
    if (!lines.second_line.empty()) out.Line(lines.second_line);
    out.Line();
  });
}
