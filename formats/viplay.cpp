#include "formats/viplay.h"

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

namespace {

void WriteViplay(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kVsf> clock(settings.frame_rate, settings.TimeRetiming());
  TextFileWriter& file = conversion.Output();
  file.Line("{* VIPLAY SUBTITLE FILE *}");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(clock(cue.start), '-', clock(cue.end), '=', JoinedLines(cue, LineBreakMarkup::kBar));
  });
}

}  // namespace

const Format kViplayFormat = {
    .name = "vsf",
    .common_name = "Viplay Subtitle File",
    .label = "Viplay Subtitle File (*.VSF)",
    .extension = ".Vsf",
    .menu_number = 14,
    .write = WriteViplay,
    .probe = ViplayProbeScore,
    .open = OpenViplayReader,
};
