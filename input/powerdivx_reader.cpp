#include "input/powerdivx_reader.h"

#include <optional>

#include "input/held_cue.h"

using namespace held_cue_text;

namespace {

struct PowerDivxLine {
  std::int64_t start;
  std::optional<std::int64_t> end;
  std::string_view text;
};

std::optional<PowerDivxLine> ParsePowerDivxLine(std::string_view line) {
  line = TrimmedBlanks(line);
  if (!TakeChar(line, '{')) return std::nullopt;
  const std::optional<std::int64_t> start = TakeClock(line);
  if (!start || !TakeChar(line, '}') || !TakeChar(line, '{')) return std::nullopt;
  const std::optional<std::int64_t> end = TakeClock(line);
  if (!TakeChar(line, '}')) return std::nullopt;
  return PowerDivxLine{*start, end, line};
}

class PowerDivxReader final : public HeldCueReader {
 public:
  PowerDivxReader(TextFileReader& input, const ReaderSettings& settings)
      : HeldCueReader(settings), input_(input) {}

 private:
  bool ReadRecord(HeldCue& cue) override {
    while (!input_.AtEnd()) {
      const std::optional<PowerDivxLine> line = ParsePowerDivxLine(input_.ReadLineView());
      if (!line) continue;
      cue.Begin(line->start, line->end);
      cue.AppendLines(line->text, "|");
      return true;
    }
    return false;
  }

  TextFileReader& input_;
};

}  // namespace

int PowerDivxProbeScore(std::string_view start) {
  ProbeLines lines(start);
  const std::optional<std::string_view> first = lines.Next();
  return first && ParsePowerDivxLine(*first) ? 90 : 0;
}

std::unique_ptr<CueReader> OpenPowerDivxReader(TextFileReader& input,
                                               const ReaderSettings& settings) {
  return std::make_unique<PowerDivxReader>(input, settings);
}
