#include "formats/mplayer.h"

#include <cstdint>
#include <optional>

#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/held_cue.h"
#include "pipeline/output_frames.h"
#include "pipeline/record_text.h"
#include "pipeline/writer_settings.h"
#include "timecode/seconds.h"

namespace {

using namespace record_text;

struct MPlayerLine {
  std::pair<std::int32_t, std::string_view> start;
  std::pair<std::int32_t, std::string_view> end;
  std::string_view text;
};

std::optional<MPlayerLine> ParseLine(std::string_view line) {
  const auto start = TakeFrame(line);
  if (!start || !Take(line, ",")) return std::nullopt;
  const auto end = TakeFrame(line);
  if (!end || !Take(line, ",") || !TakeNumber(line, 20) || !Take(line, ",")) return std::nullopt;
  return MPlayerLine{*start, *end, line};
}

bool FillRecord(std::string_view text, const ReaderSettings& settings, HeldCue& cue) {
  const std::optional<MPlayerLine> line = ParseLine(text);
  if (!line) return false;
  cue.BeginAtFrame(CueTime::Frame(line->start.first, settings.frame_rate), line->start.second);
  cue.SetEndFrame(CueTime::Frame(line->end.first, settings.frame_rate), line->end.second);
  cue.AddLines(line->text, "|");
  return true;
}

}  // namespace

int MPlayerProbeScore(std::string_view start) {
  return ParseLine(FirstTextLine(start)) ? 100 : 0;
}

std::unique_ptr<CueReader> OpenMPlayerReader(TextFileReader& input, const ReaderSettings& settings) {
  return std::make_unique<OneLineRecordReader>(input, settings, FillRecord);
}

namespace {

void WriteMPlayer(Conversion& conversion, const WriterSettings& settings) {
  const OutputFrames frames(settings);
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(frames.Start(cue), ',', frames.End(cue), ",0,", JoinedLines(cue, LineBreakMarkup::kBar));
  });
}

}  // namespace

const Format kMPlayerFormat = {
    .name = "mplayer",
    .common_name = "MPlayer",
    .label = "MPlayer (*.MPL)",
    .extension = ".Mpl",
    .menu_number = 20,
    .write = WriteMPlayer,
    .frame_rate = FrameRateNeed::kNever,
    .writes_frame_numbers = true,
    .probe = MPlayerProbeScore,
    .times_are_frames = true,
    .open = OpenMPlayerReader,
};
