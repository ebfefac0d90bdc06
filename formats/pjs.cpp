#include "formats/pjs.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/held_cue.h"
#include "pipeline/output_frames.h"
#include "pipeline/record_text.h"
#include "pipeline/writer_settings.h"

namespace {

using namespace record_text;

struct PjsLine {
  std::pair<std::int32_t, std::string_view> start;
  std::pair<std::int32_t, std::string_view> end;
  std::string_view text;
};

std::optional<PjsLine> ParseLine(std::string_view line) {
  SkipBlanks(line);
  const auto start = TakeFrame(line);
  if (!start || !Take(line, ",")) return std::nullopt;
  SkipBlanks(line);
  const auto end = TakeFrame(line);
  if (!end || !Take(line, ",")) return std::nullopt;
  SkipBlanks(line);
  if (!Take(line, "\"")) return std::nullopt;
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  if (line.ends_with('"')) line.remove_suffix(1);
  return PjsLine{*start, *end, line};
}

bool FillRecord(std::string_view text, const ReaderSettings& settings, HeldCue& cue) {
  const std::optional<PjsLine> line = ParseLine(text);
  if (!line) return false;
  cue.BeginAtFrame(CueTime::Frame(line->start.first, settings.frame_rate), line->start.second);
  cue.SetEndFrame(CueTime::Frame(line->end.first, settings.frame_rate), line->end.second);
  cue.AddLines(line->text, "|");
  return true;
}

}  // namespace

int PjsProbeScore(std::string_view start) { return ParseLine(FirstTextLine(start)) ? 100 : 0; }

std::unique_ptr<CueReader> OpenPjsReader(TextFileReader& input, const ReaderSettings& settings) {
  return std::make_unique<OneLineRecordReader>(input, settings, FillRecord);
}

namespace {

// The spaces that right-align a frame text in seven columns; a longer text goes out whole.
std::string_view PjsPadding(std::string_view frame_text) {
  constexpr std::string_view kField = "       ";
  return kField.substr(std::min(frame_text.size(), kField.size()));
}

// The display lines joined by "|", each '"' of them as "'": a reader takes the
// first '"' after the opening one for the end of the text.
void WriteUnquotedLines(TextBuffer& out, const Cue& cue) {
  for (std::size_t index = 0; index < cue.lines.size(); ++index) {
    if (index > 0) out.Write('|');
    std::string_view line = cue.lines[index];
    for (std::size_t quote = line.find('"'); quote != std::string_view::npos;
         quote = line.find('"')) {
      out.Write(line.substr(0, quote), '\'');
      line.remove_prefix(quote + 1);
    }
    out.Write(line);
  }
}

void WritePjs(Conversion& conversion, const WriterSettings& settings) {
  const OutputFrames frames(settings);
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    const FrameText start = frames.Start(cue);
    const FrameText end = frames.End(cue);
    if (!settings.clean) {
      out.Line(PjsPadding(start), std::string_view(start), ',', PjsPadding(end),
               std::string_view(end), ", \"", JoinedLines(cue, LineBreakMarkup::kBar), '"');
      return;
    }
    out.Write(PjsPadding(start), std::string_view(start), ',', PjsPadding(end),
              std::string_view(end), ", \"");
    WriteUnquotedLines(out, cue);
    out.Line('"');
  });
}

}  // namespace

const Format kPjsFormat = {
    .name = "pjs",
    .common_name = "Phoenix Japanimation Society",
    .label = "Phoenix Japanimati On Society (*.PJS)",
    .extension = ".Pjs",
    .menu_number = 3,
    .write = WritePjs,
    .frame_rate = FrameRateNeed::kNever,
    .writes_frame_numbers = true,
    .probe = PjsProbeScore,
    .times_are_frames = true,
    .open = OpenPjsReader,
};
