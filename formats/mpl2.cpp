#include "formats/mpl2.h"

#include <optional>

#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/held_cue.h"
#include "pipeline/output_frames.h"
#include "pipeline/record_text.h"
#include "pipeline/writer_settings.h"
#include "timecode/seconds.h"

using namespace record_text;

namespace {

struct Mpl2Line {
  std::int64_t start;
  std::optional<std::int64_t> end;
  std::string_view text;
};

std::optional<Mpl2Line> ParseMpl2Line(std::string_view line) {
  line = TrimmedBlanks(line);
  if (!Take(line, '[')) return std::nullopt;
  const std::optional<std::int64_t> start = TakeNumber(line, 12);
  if (!start || !Take(line, ']') || !Take(line, '[')) return std::nullopt;
  const std::optional<std::int64_t> end = TakeNumber(line, 12);
  if (!Take(line, ']')) return std::nullopt;
  Mpl2Line parsed{*start * 100, std::nullopt, line};
  if (end) parsed.end = *end * 100;
  return parsed;
}

bool FillRecord(std::string_view text, const ReaderSettings& settings, HeldCue& cue) {
  const std::optional<Mpl2Line> line = ParseMpl2Line(text);
  if (!line) return false;
  cue.Begin(line->start, line->end);
  text = line->text;
  while (true) {
    const std::size_t bar = text.find('|');
    std::string_view display = text.substr(0, bar);
    // "/" is italics, a style code like MicroDVD's.
    if (display.starts_with('/') && settings.style_codes != StyleCodes::kKeep) {
      display.remove_prefix(1);
      cue.Append(display);
      cue.AddSpan(StyleSpan::Kind::kItalic, 0);
    } else {
      cue.Append(display);
    }
    if (bar == std::string_view::npos) return true;
    cue.BreakLine();
    text.remove_prefix(bar + 1);
  }
}

}  // namespace

int Mpl2ProbeScore(std::string_view start) {
  ProbeLines lines(start);
  const std::optional<std::string_view> first = lines.Next();
  return first && ParseMpl2Line(*first) ? 90 : 0;
}

std::unique_ptr<CueReader> OpenMpl2Reader(TextFileReader& input, const ReaderSettings& settings) {
  return std::make_unique<OneLineRecordReader>(input, settings, FillRecord);
}

namespace {

void WriteMPlayer2(Conversion& conversion, const WriterSettings& settings) {
  const StyledTenths tenths(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('[', tenths(cue.start), "][", tenths(cue.end), ']',
             JoinedLines(cue, LineBreakMarkup::kBar));
  });
}

}  // namespace

const Format kMPlayer2Format = {
    .name = "mpl2",
    .common_name = "MPL2",
    .label = "MPlayer2 (*.MPL)",
    .extension = ".mpl",
    .menu_number = 18,
    .write = WriteMPlayer2,
    .probe = Mpl2ProbeScore,
    .open = OpenMpl2Reader,
};
