#include "formats/dks.h"

#include <optional>
#include <string>

#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"
#include "pipeline/writer_settings.h"
#include "timecode/clock.h"

using namespace record_text;

namespace {

// "[hh:mm:ss]text".
std::optional<TimedLine> ParseDksLine(std::string_view line) {
  line = TrimmedBlanks(line);
  if (!Take(line, '[')) return std::nullopt;
  const std::optional<std::int64_t> time = TakeClock(line);
  if (!time || !Take(line, ']')) return std::nullopt;
  return TimedLine{*time, line};
}

}  // namespace

int DksProbeScore(std::string_view start) {
  ProbeLines lines(start);
  const std::optional<std::string_view> first = lines.Next();
  if (!first) return 0;
  const std::optional<TimedLine> line = ParseDksLine(*first);
  return line && !line->text.empty() ? 80 : 0;
}

std::unique_ptr<CueReader> OpenDksReader(TextFileReader& input, const ReaderSettings& settings) {
  return std::make_unique<TimedLineReader>(input, settings, ParseDksLine, "[br]");
}

namespace {

void WriteDks(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kPsb> clock(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('[', clock(cue.start), ']', JoinedLines(cue, LineBreakMarkup::kSub));
    out.Line('[', clock(cue.end), ']');
  });
}

}  // namespace

const Format kDksFormat = {
    .name = "dks",
    .common_name = "DKS",
    .label = "DKS Subtitle Format (*.DKS)",
    .extension = ".Dks",
    .menu_number = 19,
    .write = WriteDks,
    .probe = DksProbeScore,
    .open = OpenDksReader,
};
