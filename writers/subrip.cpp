#include "writers/subrip.h"

#include <cstdint>

#include "timecode/clock.h"
#include "writers/conversion.h"

void WriteSubRip(const InputFile& input, const ShortString& output_base_name, double frame_rate) {
  Conversion conversion(input, output_base_name, ".Srt");
  conversion.ForEachNumberedCue([&](TextBuffer& out, const Cue& cue, std::int64_t number) {
    out.Line(number);
    out.Line(ClockText(cue.start_frame, frame_rate, "srt"), " --> ",
             ClockText(cue.end_frame, frame_rate, "srt"));
    const TextLines lines = SplitTextLines(cue.text);
    out.Line(lines.first_line);
    if (!lines.second_line.empty()) out.Line(lines.second_line);
    out.Line();
  });
  conversion.Finish();
}
