#include "formats/subviewer2.h"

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

struct SubViewer2Timing {
  std::int64_t start;
  std::int64_t end;
};

std::optional<std::int64_t> TakeTime(std::string_view& text) {
  std::optional<std::int64_t> time = TakeClock(text);
  if (!time) return std::nullopt;
  if (Take(text, '.')) {
    const std::optional<std::int64_t> fraction = TakeFraction(text);
    if (!fraction) return std::nullopt;
    *time += *fraction;
  }
  return time;
}

// "hh:mm:ss.cc,hh:mm:ss.cc".
std::optional<SubViewer2Timing> ParseTimingLine(std::string_view line) {
  line = TrimmedBlanks(line);
  const std::optional<std::int64_t> start = TakeTime(line);
  if (!start || !Take(line, ',')) return std::nullopt;
  const std::optional<std::int64_t> end = TakeTime(line);
  if (!end || !line.empty()) return std::nullopt;
  return SubViewer2Timing{*start, *end};
}

class SubViewer2Reader final : public HeldCueReader {
 public:
  SubViewer2Reader(TextFileReader& input, const ReaderSettings& settings)
      : HeldCueReader(input, settings) {}

 private:
  // A record has at most this many text lines; the rest are skipped, so that
  // a file with no blank lines is read in constant memory.
  static constexpr std::size_t kMostTextLines = 64;

  bool ReadRecord(HeldCue& cue) override {
    std::optional<SubViewer2Timing> timing = pending_timing_;
    pending_timing_.reset();
    while (!timing && !Input().AtEnd()) timing = ParseTimingLine(Input().ReadLineView());
    if (!timing) return false;
    cue.Begin(timing->start, timing->end);
    std::size_t lines = 0;
    while (!Input().AtEnd()) {
      const std::string_view line = Input().ReadLineView();
      if (TrimmedBlanks(line).empty()) break;
      if ((pending_timing_ = ParseTimingLine(line))) break;
      if (lines == kMostTextLines) continue;
      if (lines++ > 0) cue.BreakLine();
      cue.AppendLines(line, "[br]");
    }
    return true;
  }

  std::optional<SubViewer2Timing> pending_timing_;
};

}  // namespace

int SubViewer2ProbeScore(std::string_view start) {
  ProbeLines lines(start);
  const std::optional<std::string_view> first = lines.Next();
  if (!first) return 0;
  const std::string_view line = TrimmedBlanks(*first);
  if (StartsWithIgnoringCase(line, "[INFORMATION]") || StartsWithIgnoringCase(line, "[SUBTITLE]")) {
    return 100;
  }
  return ParseTimingLine(line) ? 90 : 0;
}

std::unique_ptr<CueReader> OpenSubViewer2Reader(TextFileReader& input,
                                                const ReaderSettings& settings) {
  return std::make_unique<SubViewer2Reader>(input, settings);
}

namespace {

void WriteSubViewer2(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kSub> clock(settings.frame_rate, settings.TimeRetiming());
  TextFileWriter& file = conversion.Output();
  file.Line("[INFORMATION]");
  file.Line("[AUTHOR]");
  file.Line("[SOURCE]");
  file.Line("[PRG]");
  file.Line("[FILEPATH]");
  file.Line("[DELAY]");
  file.Line("[CD TRACK]");
  file.Line("[COMMENT]");
  file.Line("[END INFORMATION]");
  file.Line();
  file.Line("[SUBTITLE]");
  file.Line("[COLF]&HFFFFFF,[STYLE]no,[SIZE]18,[FONT]Arial");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(clock(cue.start), ',', clock(cue.end));
    out.Line(JoinedLines(cue, LineBreakMarkup::kSub));
    // Entries are separated, not terminated: the file ends with the last text line.
    if (!cue.is_last) out.Line();
  });
}

}  // namespace

const Format kSubViewer2Format = {
    .name = "subviewer2",
    .common_name = "SubViewer 2.0",
    .label = "SubViewer 2.0 (*.SUB)",
    .extension = ".Sub",
    .menu_number = 11,
    .write = WriteSubViewer2,
    .probe = SubViewer2ProbeScore,
    .open = OpenSubViewer2Reader,
};
