#include "formats/sonic_dvd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"
#include "pipeline/writer_settings.h"
#include "timecode/clock.h"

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

namespace {

// Cue numbers take at least four digits; from 10000 on they simply grow longer.
std::string_view LeadingZerosOf(std::int64_t cue_number) {
  if (cue_number < 10) return "000";
  if (cue_number < 100) return "00";
  if (cue_number < 1000) return "0";
  return "";
}

void WriteSonicDvd(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kColons> clock(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachNumberedCue([&](TextBuffer& out, const Cue& cue, std::int64_t number) {
    out.Line(LeadingZerosOf(number), number, "  ",
             clock(cue.start), "  ", clock(cue.end), "  ", cue.lines.front());
    for (const std::string_view line : cue.lines.subspan(1)) {
      if (!line.empty()) out.Line(line);
    }
    if (!cue.is_last) out.Line();
  });
}

}  // namespace

const Format kSonicDvdFormat = {
    .name = "sonicdvd",
    .common_name = "SonicDVD",
    .label = "SonicDVD (*.SUB)",
    .extension = ".Sub",
    .menu_number = 7,
    .write = WriteSonicDvd,
    .probe = SonicDvdProbeScore,
    .open = OpenSonicDvdReader,
};
