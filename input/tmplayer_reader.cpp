#include "input/tmplayer_reader.h"

#include <optional>
#include <string>

#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"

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
