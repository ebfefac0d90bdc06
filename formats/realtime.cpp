#include "formats/realtime.h"

#include <optional>

#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"
#include "pipeline/writer_settings.h"
#include "timecode/clock.h"

using namespace record_text;

namespace {

// "h:mm:ss.cc" (any digits of the fraction, or none).
std::optional<std::int64_t> ParseTime(std::string_view text) {
  std::optional<std::int64_t> time = TakeClock(text);
  if (!time) return std::nullopt;
  if (Take(text, '.')) {
    const std::optional<std::int64_t> fraction = TakeFraction(text);
    if (!fraction) return std::nullopt;
    *time += *fraction;
  }
  return text.empty() ? time : std::nullopt;
}

// The quoted value of name="..." in the tag, if any.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = FindIgnoringCase(tag, name); at != std::string_view::npos;) {
    std::string_view rest = TrimmedBlanks(tag.substr(at + name.size()));
    const bool whole_word = at == 0 || tag[at - 1] == ' ' || tag[at - 1] == '\t';
    if (whole_word && Take(rest, '=')) {
      rest = TrimmedBlanks(rest);
      if (Take(rest, '"')) {
        const std::size_t close = rest.find('"');
        if (close != std::string_view::npos) return rest.substr(0, close);
      }
    }
    const std::size_t next = FindIgnoringCase(tag.substr(at + 1), name);
    at = next == std::string_view::npos ? next : at + 1 + next;
  }
  return std::nullopt;
}

struct TimeLine {
  std::int64_t begin;
  std::optional<std::int64_t> end;
  std::string_view text;
};

// <Time begin="..." end="..." /> then the text, a <clear/> before it skipped.
std::optional<TimeLine> ParseTimeLine(std::string_view line) {
  line = TrimmedBlanks(line);
  if (!StartsWithIgnoringCase(line, "<time")) return std::nullopt;
  const std::size_t close = line.find('>');
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view tag = line.substr(0, close);
  const std::optional<std::string_view> begin_text = Attribute(tag, "begin");
  if (!begin_text) return std::nullopt;
  const std::optional<std::int64_t> begin = ParseTime(*begin_text);
  if (!begin) return std::nullopt;
  TimeLine parsed{*begin, std::nullopt, TrimmedBlanks(line.substr(close + 1))};
  if (const std::optional<std::string_view> end_text = Attribute(tag, "end")) {
    parsed.end = ParseTime(*end_text);
  }
  if (StartsWithIgnoringCase(parsed.text, "<clear/>")) {
    parsed.text = TrimmedBlanks(parsed.text.substr(8));
  }
  return parsed;
}

bool FillRecord(std::string_view text, const ReaderSettings&, HeldCue& cue) {
  const std::optional<TimeLine> line = ParseTimeLine(text);
  if (!line) return false;
  cue.Begin(line->begin, line->end);
  cue.AppendLines(line->text, "<br>");
  return true;
}

}  // namespace

int RealTimeProbeScore(std::string_view start) {
  ProbeLines lines(start);
  const std::optional<std::string_view> first = lines.Next();
  if (!first) return 0;
  const std::string_view line = TrimmedBlanks(*first);
  if (StartsWithIgnoringCase(line, "<window")) return 100;
  return ParseTimeLine(line) ? 80 : 0;
}

std::unique_ptr<CueReader> OpenRealTimeReader(TextFileReader& input,
                                              const ReaderSettings& settings) {
  return std::make_unique<OneLineRecordReader>(input, settings, FillRecord);
}

namespace {

void WriteRealTime(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kSsa> clock(settings.frame_rate, settings.TimeRetiming());
  TextFileWriter& file = conversion.Output();
  file.Line("<Window");
  file.Line("  Width    = \"640\"");
  file.Line("  Height   = \"480\"");
  file.Line("  WordWrap = \"True\"");
  file.Line("  Loop     = \"True\"");
  file.Line(">");
  file.Line();
  // The window is left open: no closing element follows the last cue.
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line("<Time begin=\"", clock(cue.start), "\" end=\"", clock(cue.end), "\" /><clear/> ",
             JoinedLines(cue, LineBreakMarkup::kHtml));
  });
}

}  // namespace

const Format kRealTimeFormat = {
    .name = "rt",
    .common_name = "RealTime",
    .label = "RealTime (*.RT)",
    .extension = ".Rt",
    .menu_number = 5,
    .write = WriteRealTime,
    .probe = RealTimeProbeScore,
    .open = OpenRealTimeReader,
};
