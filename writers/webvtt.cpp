#include "writers/webvtt.h"

#include <cstddef>

#include "timecode/clock.h"
#include "writers/style_markup.h"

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
    for (std::size_t index = 0; index < cue.lines.size(); ++index) {
      // An empty line would end the cue.
      if (cue.lines[index].empty()) continue;
      WriteStyledLine(out, cue.lines[index], SpansOfLine(cue, index), StyleMarkup::kWebVtt);
      out.Line();
    }
    out.Line();
  });
}
