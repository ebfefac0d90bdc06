#include "formats/tmplayer.h"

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

// "hh:mm:ss:text", "hh:mm:ss=text" or "hh:mm:ss,t=text".
std::optional<TimedLine> ParseTmPlayerLine(std::string_view line) {
  line = TrimmedBlanks(line);
  std::optional<std::int64_t> time = TakeClock(line);
  if (!time) return std::nullopt;
  if (Take(line, ',') || Take(line, '.')) {
    const std::optional<std::int64_t> fraction = TakeFraction(line);
    if (!fraction) return std::nullopt;
    *time += *fraction;
  }
  if (!Take(line, ':') && !Take(line, '=')) return std::nullopt;
  return TimedLine{*time, line};
}

}  // namespace

int TmPlayerProbeScore(std::string_view start) {
  ProbeLines lines(start);
  const std::optional<std::string_view> first = lines.Next();
  if (!first) return 0;
  const std::optional<TimedLine> line = ParseTmPlayerLine(*first);
  return line && !line->text.empty() ? 70 : 0;
}

std::unique_ptr<CueReader> OpenTmPlayerReader(TextFileReader& input, const ReaderSettings& settings) {
  return std::make_unique<TimedLineReader>(input, settings, ParseTmPlayerLine, "|");
}

namespace {

void WriteTmPlayer(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kTxt> clock(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(clock(cue.start), '=', JoinedLines(cue, LineBreakMarkup::kBar));
    out.Line(clock(cue.end), '=');
  });
}

}  // namespace

const Format kTmPlayerFormat = {
    .name = "tmplayer",
    .common_name = "TMPlayer",
    .label = "TMPlayer (*.TXT)",
    .extension = ".Txt",
    .menu_number = 12,
    .write = WriteTmPlayer,
    .probe = TmPlayerProbeScore,
    .open = OpenTmPlayerReader,
};
