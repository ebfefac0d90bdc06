#include "input/viplay_reader.h"

#include <cstdint>
#include <optional>

#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"

namespace {

using namespace record_text;

struct ViplayLine {
  std::int64_t start;
  std::int64_t end;
  std::string_view text;
};

std::optional<ViplayLine> ParseLine(std::string_view line) {
  const std::optional<std::int64_t> start = TakeClockAndFraction(line, ',');
  if (!start || !Take(line, "-")) return std::nullopt;
  const std::optional<std::int64_t> end = TakeClockAndFraction(line, ',');
  if (!end || !Take(line, "=")) return std::nullopt;
  return ViplayLine{*start, *end, line};
}

bool FillRecord(std::string_view text, const ReaderSettings&, HeldCue& cue) {
  const std::optional<ViplayLine> line = ParseLine(text);
  if (!line) return false;
  cue.Begin(line->start, line->end);
  cue.AddLines(line->text, "|");
  return true;
}

}  // namespace

int ViplayProbeScore(std::string_view start) {
  const std::string_view first = FirstTextLine(start);
  if (first.starts_with("{* VIPLAY SUBTITLE FILE *}")) return 100;
  return ParseLine(first) ? 90 : 0;
}

std::unique_ptr<CueReader> OpenViplayReader(TextFileReader& input,
                                               const ReaderSettings& settings) {
  return std::make_unique<OneLineRecordReader>(input, settings, FillRecord);
}
