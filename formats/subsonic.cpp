#include "formats/subsonic.h"

#include <cstdint>
#include <optional>
#include <string>

#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"
#include "pipeline/writer_settings.h"
#include "timecode/seconds.h"

namespace {

using namespace record_text;

// A line "1 S.SS" and, on a cue line, what follows " \ ~:\".
struct SubSonicLine {
  std::int64_t time;
  std::optional<std::string_view> text;
};

std::optional<SubSonicLine> ParseLine(std::string_view line) {
  if (!Take(line, "1 ")) return std::nullopt;
  const std::optional<std::int64_t> seconds = TakeNumber(line, 9);
  if (!seconds || !Take(line, ".")) return std::nullopt;
  const std::optional<std::int64_t> hundredths = TakeNumber(line, 2);
  if (!hundredths) return std::nullopt;
  const std::int64_t time = *seconds * 1000 + *hundredths * 10;
  if (Take(line, " \\ ~:\\")) return SubSonicLine{time, line};
  return IsBlankLine(line) ? std::optional(SubSonicLine{time, std::nullopt}) : std::nullopt;
}

class SubSonicReader final : public HeldCueReader {
 public:
  SubSonicReader(TextFileReader& input, const ReaderSettings& settings)
      : HeldCueReader(input, settings) {}

 private:
  bool ReadRecord(HeldCue& cue) override {
    std::optional<std::int64_t> start = pending_start_;
    pending_start_.reset();
    if (start) {
      cue.Begin(*start);
      cue.AddLine(pending_text_);
    } else {
      while (!start && !Input().AtEnd()) {
        const std::optional<SubSonicLine> line = ParseLine(Input().ReadLineView());
        if (line && line->text) {
          start = line->time;
          cue.Begin(*start);
          cue.AddLine(*line->text);
        }
      }
      if (!start) return false;
    }
    std::int64_t end = *start;
    while (!Input().AtEnd()) {
      const std::optional<SubSonicLine> line = ParseLine(Input().ReadLineView());
      if (!line) continue;
      if (line->text) {
        pending_start_ = line->time;
        pending_text_.assign(*line->text);
        if (line->time >= *start) end = line->time;
      } else {
        end = line->time;
      }
      break;
    }
    cue.SetEnd(end);
    return true;
  }

  std::optional<std::int64_t> pending_start_;
  std::string pending_text_;
};

}  // namespace

int SubSonicProbeScore(std::string_view start) {
  const std::optional<SubSonicLine> line = ParseLine(FirstTextLine(start));
  return line && line->text ? 100 : 0;
}

std::unique_ptr<CueReader> OpenSubSonicReader(TextFileReader& input,
                                              const ReaderSettings& settings) {
  return std::make_unique<SubSonicReader>(input, settings);
}

namespace {

void WriteSubSonic(Conversion& conversion, const WriterSettings& settings) {
  const StyledSeconds seconds(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    const CycledSeconds start = seconds(cue.start);
    const CycledSeconds end = seconds(cue.end);
    // The two display lines run together.
    out.Line("1 ", start, " \\ ~:\\", JoinedLines(cue, LineBreakMarkup::kNone));
    // Times restart in every 256-second span: an end in a later span would read
    // as an earlier time.
    if (end.Cycle() == start.Cycle()) out.Line("1 ", end);
  });
}

}  // namespace

const Format kSubSonicFormat = {
    .name = "subsonic",
    .common_name = "SubSonic",
    .label = "SubSonic (*.SUB)",
    .extension = ".sub",
    .menu_number = 17,
    .write = WriteSubSonic,
    .probe = SubSonicProbeScore,
    .open = OpenSubSonicReader,
};
