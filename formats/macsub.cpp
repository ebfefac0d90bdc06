#include "formats/macsub.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/held_cue.h"
#include "pipeline/output_frames.h"
#include "pipeline/record_text.h"
#include "pipeline/writer_settings.h"

namespace {

using namespace record_text;

std::optional<std::pair<std::int32_t, std::string_view>> ParseFrameLine(std::string_view line) {
  if (!Take(line, "/")) return std::nullopt;
  const auto frame = TakeFrame(line);
  if (!frame || !IsBlankLine(line)) return std::nullopt;
  return frame;
}

class MacSubReader final : public HeldCueReader {
 public:
  MacSubReader(TextFileReader& input, const ReaderSettings& settings)
      : HeldCueReader(input, settings) {}

 private:
  bool ReadRecord(HeldCue& cue) override {
    std::optional<std::pair<std::int32_t, std::string_view>> start;
    while (!start && !Input().AtEnd()) start = ParseFrameLine(Input().ReadLineView());
    if (!start) return false;
    cue.BeginAtFrame(CueTime::Frame(start->first, Settings().frame_rate), start->second);
    while (!Input().AtEnd()) {
      const std::string_view line = Input().ReadLineView();
      if (const auto end = ParseFrameLine(line)) {
        cue.SetEndFrame(CueTime::Frame(end->first, Settings().frame_rate), end->second);
        return true;
      }
      cue.AddLine(line);
    }
    // The input ended before the end frame: the cue ends where it starts.
    cue.EndWhereItStarts();
    return true;
  }
};

}  // namespace

// A frame line first, and another after the text.
int MacSubProbeScore(std::string_view start) {
  if (!ParseFrameLine(FirstTextLine(start))) return 0;
  std::string_view rest = AfterFirstTextLine(start);
  while (!rest.empty()) {
    const std::size_t stop = rest.find('\n');
    std::string_view line = rest.substr(0, stop);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (ParseFrameLine(line)) return 90;
    rest.remove_prefix(stop == std::string_view::npos ? rest.size() : stop + 1);
  }
  return 50;
}

std::unique_ptr<CueReader> OpenMacSubReader(TextFileReader& input,
                                            const ReaderSettings& settings) {
  return std::make_unique<MacSubReader>(input, settings);
}

namespace {

void WriteMacSub(Conversion& conversion, const WriterSettings& settings) {
  const OutputFrames frames(settings);
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('/', frames.Start(cue));
    WriteDisplayLines(out, cue);
    out.Line('/', frames.End(cue));
  });
}

}  // namespace

const Format kMacSubFormat = {
    .name = "macsub",
    .common_name = "MacSub",
    .label = "MacSub (*.SCR)",
    .extension = ".Scr",
    .menu_number = 2,
    .write = WriteMacSub,
    .frame_rate = FrameRateNeed::kNever,
    .writes_frame_numbers = true,
    .probe = MacSubProbeScore,
    .times_are_frames = true,
    .open = OpenMacSubReader,
};
