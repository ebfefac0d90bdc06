#include "formats/jaco_sub.h"

#include <cstdint>
#include <optional>

#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"
#include "pipeline/writer_settings.h"
#include "timecode/clock.h"

namespace {

using namespace record_text;

struct JacoSubLine {
  std::int64_t start;
  std::int64_t end;
  std::string_view text;
};

std::optional<JacoSubLine> ParseLine(std::string_view line) {
  SkipBlanks(line);
  const std::optional<std::int64_t> start = TakeClockAndFraction(line, '.');
  if (!start || line.empty() || (line.front() != ' ' && line.front() != '\t')) return std::nullopt;
  SkipBlanks(line);
  const std::optional<std::int64_t> end = TakeClockAndFraction(line, '.');
  if (!end) return std::nullopt;
  SkipBlanks(line);
  if (line.starts_with('{')) {
    const std::size_t close = line.find('}');
    if (close != std::string_view::npos) {
      line.remove_prefix(close + 1);
      Take(line, " ");
    }
  }
  return JacoSubLine{*start, *end, line};
}

bool FillRecord(std::string_view text, const ReaderSettings&, HeldCue& cue) {
  const std::optional<JacoSubLine> line = ParseLine(text);
  if (!line) return false;
  cue.Begin(line->start, line->end);
  cue.AddLines(line->text, "/n", "\\n");
  return true;
}

}  // namespace

// The first line that is neither blank nor a "#" line is a cue line.
int JacoSubProbeScore(std::string_view start) {
  while (true) {
    const std::string_view line = FirstTextLine(start);
    if (line.empty()) return 0;
    if (!line.starts_with('#')) return ParseLine(line) ? 100 : 0;
    start = AfterFirstTextLine(start);
  }
}

std::unique_ptr<CueReader> OpenJacoSubReader(TextFileReader& input,
                                             const ReaderSettings& settings) {
  return std::make_unique<OneLineRecordReader>(input, settings, FillRecord);
}

namespace {

void WriteJacoSub(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kSsa> clock(settings.frame_rate, settings.TimeRetiming());
  TextFileWriter& file = conversion.Output();
  file.Line("#T100");
  file.Line();
  file.Line("# Directive entries");
  file.Line("#D");
  for (int directive = 1; directive <= 29; ++directive) file.Line("#D", directive);
  file.Line();
  // Today's players break lines at "\n"; the dialogue writes "/n".
  const LineBreakMarkup line_break = settings.clean ? LineBreakMarkup::kZeg : LineBreakMarkup::kSsa;
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(clock(cue.start), ' ', clock(cue.end), " {NTP} ", JoinedLines(cue, line_break));
  });
}

}  // namespace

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
