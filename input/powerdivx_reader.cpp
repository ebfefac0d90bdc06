#include "input/powerdivx_reader.h"

#include <optional>

#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"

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
