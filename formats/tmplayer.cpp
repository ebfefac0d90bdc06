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
#include "timecode/retiming.h"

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

// The dialogue's "hh:mm:ss,t=text", each cue followed by its end.
void WriteTenthsTmPlayer(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kTxt> clock(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(clock(cue.start), '=', JoinedLines(cue, LineBreakMarkup::kBar));
    out.Line(clock(cue.end), '=');
  });
}

// "hh:mm:ss:text" in whole seconds, the form that today's players read; a
// line of no text ends a cue where the next starts later, and ends the last.
void WriteSecondsTmPlayer(Conversion& conversion, const WriterSettings& settings) {
  const Retiming retiming = settings.TimeRetiming();
  const StyledClock<ClockStyle::kPsb> clock(settings.frame_rate, retiming);
  const auto seconds = [&](CueTime time) {
    return SaturatedCount(RetimedUnits(time, settings.frame_rate, 0, retiming));
  };
  // The end of the cue before, where it comes after the cue's start.
  std::optional<CueTime> open_end;
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    const std::int64_t start = seconds(cue.start);
    if (open_end && seconds(*open_end) < start) out.Line(clock(*open_end), ':');
    out.Line(clock(cue.start), ':', JoinedLines(cue, LineBreakMarkup::kBar));
    open_end.reset();
    if (seconds(cue.end) > start) open_end = cue.end;
    if (cue.is_last && open_end) out.Line(clock(*open_end), ':');
  });
}

void WriteTmPlayer(Conversion& conversion, const WriterSettings& settings) {
  if (settings.clean) {
    WriteSecondsTmPlayer(conversion, settings);
  } else {
    WriteTenthsTmPlayer(conversion, settings);
  }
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
