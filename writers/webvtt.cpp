#include "writers/webvtt.h"

#include <string_view>

#include "timecode/clock.h"

void WriteWebVtt(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  // WebVTT shows milliseconds: always the nearest.
  const Retiming retiming{TimeRounding::kNearest, settings.shift_milliseconds};
  TextFileWriter& file = conversion.Output();
  file.Line("WEBVTT");
  file.Line();
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(ClockText(cue.start, frame_rate, ClockStyle::kVtt, retiming), " --> ",
             ClockText(cue.end, frame_rate, ClockStyle::kVtt, retiming));
    // An empty line would end the cue.
    for (const std::string_view line : cue.lines) {
      if (!line.empty()) out.Line(line);
    }
    out.Line();
  });
}
