#include "input/mplayer_reader.h"

#include <cstdint>
#include <optional>

#include "input/held_record.h"

namespace {

using namespace record_text;

struct MPlayerLine {
  std::pair<std::int32_t, std::string_view> start;
  std::pair<std::int32_t, std::string_view> end;
  std::string_view text;
};

std::optional<MPlayerLine> ParseLine(std::string_view line) {
  const auto start = TakeFrame(line);
  if (!start || !Take(line, ",")) return std::nullopt;
  const auto end = TakeFrame(line);
  if (!end || !Take(line, ",") || !TakeNumber(line, 20) || !Take(line, ",")) return std::nullopt;
  return MPlayerLine{*start, *end, line};
}

bool FillRecord(std::string_view text, HeldRecord& record) {
  const std::optional<MPlayerLine> line = ParseLine(text);
  if (!line) return false;
  record.Clear();
  record.AddJoinedLines(line->text, "|");
  record.SetFrames(line->start.first, line->start.second, line->end.first, line->end.second);
  return true;
}

}  // namespace

int MPlayerProbeScore(std::string_view start) {
  return ParseLine(FirstTextLine(start)) ? 100 : 0;
}

std::unique_ptr<CueReader> OpenMPlayerReader(TextFileReader& input, const ReaderSettings&) {
  return std::make_unique<OneLineRecordReader>(input, FillRecord);
}
