#include "input/pjs_reader.h"

#include <cstdint>
#include <optional>

#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"

namespace {

using namespace record_text;

struct PjsLine {
  std::pair<std::int32_t, std::string_view> start;
  std::pair<std::int32_t, std::string_view> end;
  std::string_view text;
};

std::optional<PjsLine> ParseLine(std::string_view line) {
  SkipBlanks(line);
  const auto start = TakeFrame(line);
  if (!start || !Take(line, ",")) return std::nullopt;
  SkipBlanks(line);
  const auto end = TakeFrame(line);
  if (!end || !Take(line, ",")) return std::nullopt;
  SkipBlanks(line);
  if (!Take(line, "\"")) return std::nullopt;
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  if (line.ends_with('"')) line.remove_suffix(1);
  return PjsLine{*start, *end, line};
}

bool FillRecord(std::string_view text, const ReaderSettings&, HeldCue& cue) {
  const std::optional<PjsLine> line = ParseLine(text);
  if (!line) return false;
  cue.BeginAtFrame(line->start.first, line->start.second);
  cue.SetEndFrame(line->end.first, line->end.second);
  cue.AddLines(line->text, "|");
  return true;
}

}  // namespace

int PjsProbeScore(std::string_view start) { return ParseLine(FirstTextLine(start)) ? 100 : 0; }

std::unique_ptr<CueReader> OpenPjsReader(TextFileReader& input, const ReaderSettings& settings) {
  return std::make_unique<OneLineRecordReader>(input, settings, FillRecord);
}
