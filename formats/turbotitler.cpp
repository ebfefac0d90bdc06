#include "formats/turbotitler.h"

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

namespace {

void WriteTurboTitler(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kSsa> clock(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(clock(cue.start), ',',
             clock(cue.end), ",NTP ", JoinedLines(cue, LineBreakMarkup::kBar));
  });
}

}  // namespace

const Format kTurboTitlerFormat = {
    .name = "tts",
    .common_name = "TurboTitler",
    .label = "TurboTitler (*.TTS)",
    .extension = ".Tts",
    .menu_number = 13,
    .write = WriteTurboTitler,
    .probe = TurboTitlerProbeScore,
    .open = OpenTurboTitlerReader,
};
