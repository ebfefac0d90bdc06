#include "input/sonic_dvd_reader.h"

#include <cstdint>
#include <optional>
#include <string>

#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"

namespace {

using namespace record_text;

struct SonicDvdTiming {
  std::int64_t start;
  std::int64_t end;
  std::string_view first_line;
};

std::optional<SonicDvdTiming> ParseTimingLine(std::string_view line) {
  if (!TakeNumber(line, 20)) return std::nullopt;
  SkipBlanks(line);
  const std::optional<std::int64_t> start = TakeClockAndFraction(line, ':');
  if (!start) return std::nullopt;
  SkipBlanks(line);
  const std::optional<std::int64_t> end = TakeClockAndFraction(line, ':');
  if (!end) return std::nullopt;
  // Two spaces stand before the text, which may itself begin with blanks.
  if (!Take(line, "  ")) SkipBlanks(line);
  return SonicDvdTiming{*start, *end, line};
}

class SonicDvdReader final : public HeldCueReader {
 public:
  SonicDvdReader(TextFileReader& input, const ReaderSettings& settings)
      : HeldCueReader(input, settings) {}

 private:
  bool ReadRecord(HeldCue& cue) override {
    if (has_pending_) {
      has_pending_ = false;
      cue.Begin(pending_start_, pending_end_);
      cue.AddLine(pending_first_line_);
    } else {
      std::optional<SonicDvdTiming> timing;
      while (!timing && !Input().AtEnd()) timing = ParseTimingLine(Input().ReadLineView());
      if (!timing) return false;
      cue.Begin(timing->start, timing->end);
      cue.AddLine(timing->first_line);
    }
    while (!Input().AtEnd()) {
      const std::string_view line = Input().ReadLineView();
      if (IsBlankLine(line)) break;
      // A cue whose blank line is missing ends at the next timing line.
      if (const std::optional<SonicDvdTiming> next = ParseTimingLine(line)) {
        has_pending_ = true;
        pending_start_ = next->start;
        pending_end_ = next->end;
        pending_first_line_.assign(next->first_line);
        break;
      }
      cue.AddLine(line);
    }
    return true;
  }

  bool has_pending_ = false;
  std::int64_t pending_start_ = 0;
  std::int64_t pending_end_ = 0;
  std::string pending_first_line_;
};

}  // namespace

int SonicDvdProbeScore(std::string_view start) {
  return ParseTimingLine(FirstTextLine(start)) ? 100 : 0;
}

std::unique_ptr<CueReader> OpenSonicDvdReader(TextFileReader& input,
                                              const ReaderSettings& settings) {
  return std::make_unique<SonicDvdReader>(input, settings);
}
