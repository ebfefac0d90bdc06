#include "formats/subviewer1.h"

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

// "[hh:mm:ss]" alone on its line.
std::optional<std::int64_t> ParseTimeLine(std::string_view line) {
  line = TrimmedBlanks(line);
  if (!Take(line, '[')) return std::nullopt;
  const std::optional<std::int64_t> time = TakeClock(line);
  if (!time || line != "]") return std::nullopt;
  return time;
}

class SubViewer1Reader final : public HeldCueReader {
 public:
  SubViewer1Reader(TextFileReader& input, const ReaderSettings& settings)
      : HeldCueReader(input, settings) {}

 private:
  bool ReadRecord(HeldCue& cue) override {
    std::optional<std::int64_t> start;
    while (!start && !Input().AtEnd()) start = ParseTimeLine(Input().ReadLineView());
    if (!start) return false;
    cue.Begin(*start);
    if (Input().AtEnd()) return true;
    cue.AppendLines(Input().ReadLineView(), "|");
    if (Input().AtEnd()) return true;
    const std::optional<std::int64_t> end = ParseTimeLine(Input().ReadLineView());
    if (end) cue.SetEnd(*end);
    return true;
  }

};

}  // namespace

int SubViewer1ProbeScore(std::string_view start) {
  ProbeLines lines(start);
  const std::optional<std::string_view> first = lines.Next();
  if (!first) return 0;
  const std::string_view line = TrimmedBlanks(*first);
  if (StartsWithIgnoringCase(line, "[TITLE]")) return 100;
  return ParseTimeLine(line) ? 60 : 0;
}

std::unique_ptr<CueReader> OpenSubViewer1Reader(TextFileReader& input,
                                                const ReaderSettings& settings) {
  return std::make_unique<SubViewer1Reader>(input, settings);
}

namespace {

void WriteSubViewer1(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kPsb> clock(settings.frame_rate, settings.TimeRetiming());
  TextFileWriter& file = conversion.Output();
  file.Line("[TITLE]");
  file.Line();
  file.Line("[AUTHOR]");
  file.Line();
  file.Line("[SOURCE]");
  file.Line();
  file.Line("[PRG]");
  file.Line();
  file.Line("[FILEPATH]");
  file.Line();
  file.Line("[DELAY]");
  file.Line("0");
  file.Line("[CD TRACK]");
  file.Line("0");
  file.Line("[BEGIN]");
  file.Line("******** START SCRIPT ********");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('[', clock(cue.start), ']');
    out.Line(JoinedLines(cue, LineBreakMarkup::kBar));
    out.Line('[', clock(cue.end), ']');
    out.Line();
  });
  file.Line("[end]");
  file.Line("******** END SCRIPT ********");
}

}  // namespace

const Format kSubViewer1Format = {
    .name = "subviewer1",
    .common_name = "SubViewer 1.0",
    .label = "SubViewer 1.0 (*.SUB)",
    .extension = ".Sub",
    .menu_number = 10,
    .write = WriteSubViewer1,
    .probe = SubViewer1ProbeScore,
    .open = OpenSubViewer1Reader,
};
