#include "formats/zerog.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/substation/substation_reader.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/held_cue.h"
#include "pipeline/style_markup.h"
#include "pipeline/writer_settings.h"
#include "timecode/clock.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next word of text, and text past it and the blanks after it.
std::string_view TakeWord(std::string_view& text) {
  std::size_t length = 0;
  while (length < text.size() && !IsBlank(text[length])) ++length;
  const std::string_view word = text.substr(0, length);
  text.remove_prefix(length);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return word;
}

struct EventLine {
  std::int64_t start;
  std::int64_t end;
  std::string_view text;
};

std::optional<EventLine> ParseEventLine(std::string_view line) {
  if (TakeWord(line) != "E") return std::nullopt;
  const std::string_view layer = TakeWord(line);
  if (layer.empty() || layer.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<std::int64_t> start = ParseSubStationTime(TakeWord(line));
  const std::optional<std::int64_t> end = ParseSubStationTime(TakeWord(line));
  if (!start || !end) return std::nullopt;
  // The style and the speaker.
  TakeWord(line);
  TakeWord(line);
  return EventLine{*start, *end, line};
}

bool FillRecord(std::string_view line, const ReaderSettings&, HeldCue& cue) {
  const std::optional<EventLine> event = ParseEventLine(line);
  if (!event) return false;
  cue.Begin(event->start, event->end);
  cue.AppendLines(event->text, "\\n");
  return true;
}

}  // namespace

int ZeRogProbeScore(std::string_view start) {
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  const std::size_t first_text = start.find_first_not_of(" \t\r\n");
  if (first_text == std::string_view::npos) return 0;
  start.remove_prefix(first_text);
  if (start.starts_with("% Zero G")) return 100;
  return ParseEventLine(start.substr(0, start.find_first_of("\r\n"))) ? 80 : 0;
}

std::unique_ptr<CueReader> OpenZeRogReader(TextFileReader& input, const ReaderSettings& settings) {
  return std::make_unique<OneLineRecordReader>(input, settings, FillRecord);
}

namespace {

void WriteZeRog(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kSsa> clock(settings.frame_rate, settings.TimeRetiming());
  TextFileWriter& file = conversion.Output();
  file.Line("% Zero G 1.0");
  file.Line();
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line("E 1 ", clock(cue.start), ' ', clock(cue.end), " Default NTP ",
             JoinedLines(cue, LineBreakMarkup::kZeg));
  });
}

}  // namespace

const Format kZeRogFormat = {
    .name = "zeg",
    .common_name = "ZeRog",
    .label = "ZeRog (*.ZEG)",
    .extension = ".Zeg",
    .menu_number = 15,
    .write = WriteZeRog,
    .probe = ZeRogProbeScore,
    .open = OpenZeRogReader,
};
