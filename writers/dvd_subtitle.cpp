#include "writers/dvd_subtitle.h"

#include "timecode/clock.h"
#include "writers/conversion.h"

void WriteDvdSubtitle(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  TextFileWriter& file = conversion.Output();
  file.Line("{HEAD");
  file.Line("DISCID=");
  file.Line("DVDTITLE=");
  file.Line("CODEPAGE=1250");
  file.Line("FORMAT=ASCII");
  file.Line("LANG=EN");
  file.Line("TITLE=1");
  file.Line("ORIGINAL=ORIGINAL");
  file.Line("AUTHOR=");
  file.Line("WEB=");
  file.Line("INFO=....");
  file.Line("LICENSE=....");
  file.Line("}");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line("{T ", ClockText(cue.start_frame, frame_rate, ClockStyle::kColons));
    const TextLines lines = SplitTextLines(cue.text);
    out.Line(lines.first_line);
    if (!lines.second_line.empty()) out.Line(lines.second_line);
    out.Line("}");
    out.Line("{T ", ClockText(cue.end_frame, frame_rate, ClockStyle::kColons));
    out.Line();
    out.Line("}");
  });
}
