#include "input/turbotitler_reader.h"

#include <cstdint>
#include <optional>

#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"

namespace {

using namespace record_text;

struct TurboTitlerLine {
  std::int64_t start;
  std::int64_t end;
  std::string_view text;
};

std::optional<TurboTitlerLine> ParseLine(std::string_view line) {
  const std::optional<std::int64_t> start = TakeClockAndFraction(line, '.');
  if (!start || !Take(line, ",")) return std::nullopt;
  const std::optional<std::int64_t> end = TakeClockAndFraction(line, '.');
  if (!end || !Take(line, ",")) return std::nullopt;
  const std::size_t space = line.find(' ');
  line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
  return TurboTitlerLine{*start, *end, line};
}

bool FillRecord(std::string_view text, const ReaderSettings&, HeldCue& cue) {
  const std::optional<TurboTitlerLine> line = ParseLine(text);
  if (!line) return false;
  cue.Begin(line->start, line->end);
  cue.AddLines(line->text, "|");
  return true;
}

}  // namespace

int TurboTitlerProbeScore(std::string_view start) {
  return ParseLine(FirstTextLine(start)) ? 100 : 0;
}

std::unique_ptr<CueReader> OpenTurboTitlerReader(TextFileReader& input,
                                               const ReaderSettings& settings) {
  return std::make_unique<OneLineRecordReader>(input, settings, FillRecord);
}
