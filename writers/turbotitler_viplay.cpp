#include "writers/turbotitler_viplay.h"

#include "timecode/clock.h"
#include "writers/conversion.h"

void WriteTurboTitler(const InputFile& input, const ShortString& output_base_name,
                      double frame_rate) {
  Conversion conversion(input, output_base_name, ".Tts");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(ClockText(cue.start_frame, frame_rate, "ssa"), ',',
             ClockText(cue.end_frame, frame_rate, "ssa"), ",NTP ", cue.text);
  });
  conversion.Finish();
}

void WriteViplay(const InputFile& input, const ShortString& output_base_name, double frame_rate) {
  Conversion conversion(input, output_base_name, ".Vsf");
  TextFileWriter& file = conversion.Output();
  file.Line("{* VIPLAY SUBTITLE FILE *}");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(ClockText(cue.start_frame, frame_rate, "vsf"), '-',
             ClockText(cue.end_frame, frame_rate, "vsf"), '=', cue.text);
  });
  conversion.Finish();
}
