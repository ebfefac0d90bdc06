#include "formats/powerdivx.h"

#include <optional>

#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"
#include "pipeline/writer_settings.h"
#include "timecode/clock.h"

using namespace record_text;

namespace {

struct PowerDivxLine {
  std::int64_t start;
  std::optional<std::int64_t> end;
  std::string_view text;
};

std::optional<PowerDivxLine> ParsePowerDivxLine(std::string_view line) {
  line = TrimmedBlanks(line);
  if (!Take(line, '{')) return std::nullopt;
  const std::optional<std::int64_t> start = TakeClock(line);
  if (!start || !Take(line, '}') || !Take(line, '{')) return std::nullopt;
  const std::optional<std::int64_t> end = TakeClock(line);
  if (!Take(line, '}')) return std::nullopt;
  return PowerDivxLine{*start, end, line};
}

bool FillRecord(std::string_view text, const ReaderSettings&, HeldCue& cue) {
  const std::optional<PowerDivxLine> line = ParsePowerDivxLine(text);
  if (!line) return false;
  cue.Begin(line->start, line->end);
  cue.AppendLines(line->text, "|");
  return true;
}

}  // namespace

int PowerDivxProbeScore(std::string_view start) {
  ProbeLines lines(start);
  const std::optional<std::string_view> first = lines.Next();
  return first && ParsePowerDivxLine(*first) ? 90 : 0;
}

std::unique_ptr<CueReader> OpenPowerDivxReader(TextFileReader& input,
                                               const ReaderSettings& settings) {
  return std::make_unique<OneLineRecordReader>(input, settings, FillRecord);
}

namespace {

void WritePowerDivx(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kPsb> clock(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('{', clock(cue.start), "}{",
             clock(cue.end), '}', JoinedLines(cue, LineBreakMarkup::kBar));
  });
}

}  // namespace

const Format kPowerDivxFormat = {
    .name = "psb",
    .common_name = "PowerDivx",
    .label = "PowerDivx (*.PSB)",
    .extension = ".Psb",
    .menu_number = 4,
    .write = WritePowerDivx,
    .probe = PowerDivxProbeScore,
    .open = OpenPowerDivxReader,
};
