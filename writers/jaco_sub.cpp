#include "writers/jaco_sub.h"

#include "input/jaco_sub_reader.h"
#include "timecode/clock.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"

void WriteJacoSub(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kSsa> clock(settings.frame_rate, settings.TimeRetiming());
  TextFileWriter& file = conversion.Output();
  file.Line("#T100");
  file.Line();
  file.Line("# Directive entries");
  file.Line("#D");
  for (int directive = 1; directive <= 29; ++directive) file.Line("#D", directive);
  file.Line();
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(clock(cue.start), ' ',
             clock(cue.end), " {NTP} ", JoinedLines(cue, LineBreakMarkup::kSsa));
  });
}

const Format kJacoSubFormat = {
    .name = "jss",
    .common_name = "Jaco Sub",
    .label = "Jaco Sub 2.7+ (*.JSS)",
    .extension = ".Jss",
    .menu_number = 16,
    .write = WriteJacoSub,
    .probe = JacoSubProbeScore,
    .open = OpenJacoSubReader,
};
