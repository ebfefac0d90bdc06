#include "writers/dvd_subtitle.h"

#include "timecode/clock.h"
#include "writers/conversion.h"

void WriteDvdSubtitle(const ShortString& input_file_name, const ShortString& output_base_name,
                      double frame_rate) {
  Conversion conversion(input_file_name, output_base_name, ".Sub");
  TextFileWriter& out = conversion.Output();
  out.Line("{HEAD");
  out.Line("DISCID=");
  out.Line("DVDTITLE=");
  out.Line("CODEPAGE=1250");
  out.Line("FORMAT=ASCII");
  out.Line("LANG=EN");
  out.Line("TITLE=1");
  out.Line("ORIGINAL=ORIGINAL");
  out.Line("AUTHOR=");
  out.Line("WEB=");
  out.Line("INFO=....");
  out.Line("LICENSE=....");
  out.Line("}");
  conversion.ForEachCue([&](const Cue& cue, bool) {
    out.Line("{T ", ClockText(cue.start_frame, frame_rate, "st"));
    const TextLines lines = SplitTextLines(cue.text);
    out.Line(lines.first_line);
    if (!lines.second_line.empty()) out.Line(lines.second_line);
    out.Line("}");
    out.Line("{T ", ClockText(cue.end_frame, frame_rate, "st"));
    out.Line();
    out.Line("}");
  });
  conversion.Finish();
}
