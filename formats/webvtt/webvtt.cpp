#include "formats/webvtt/webvtt.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "formats/webvtt/webvtt_reader.h"
#include "pipeline/conversion.h"
#include "pipeline/format.h"
#include "pipeline/style_markup.h"
#include "pipeline/writer_settings.h"
#include "timecode/clock.h"

namespace {

// The settings that place a cue where its keypad alignment says, for a cue
// that has no WebVTT settings of its own: the top row on the first line, the
// middle row centred on the middle, the columns by the text's alignment; the
// bottom centre is WebVTT's default.
std::string_view SettingsOfAlignment(std::uint8_t alignment) {
  static constexpr std::string_view kSettings[] = {
      "",
      "align:left",
      "",
      "align:right",
      "line:50%,center align:left",
      "line:50%,center",
      "line:50%,center align:right",
      "line:0 align:left",
      "line:0",
      "line:0 align:right"};
  return alignment < std::size(kSettings) ? kSettings[alignment] : "";
}

void WriteWebVtt(Conversion& conversion, const WriterSettings& settings) {
  // WebVTT shows milliseconds: always the nearest.
  const Retiming retiming{TimeRounding::kNearest};
  const StyledClock<ClockStyle::kVtt> clock(settings.frame_rate, retiming);
  TextFileWriter& file = conversion.Output();
  file.Line("WEBVTT");
  file.Line();
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Write(clock(cue.start), " --> ", clock(cue.end));
    // A WebVTT input's own settings place the cue more finely than its alignment.
    const std::string_view cue_settings =
        cue.webvtt_settings.empty() ? SettingsOfAlignment(cue.alignment) : cue.webvtt_settings;
    if (!cue_settings.empty()) out.Write(' ', cue_settings);
    out.Line();
    for (std::size_t index = 0; index < cue.lines.size(); ++index) {
      // An empty line would end the cue.
      if (cue.lines[index].empty()) continue;
      WriteStyledLine(out, cue.lines[index], SpansOfLine(cue, index), StyleMarkup::kWebVtt);
      out.Line();
    }
    out.Line();
  });
}

}  // namespace

const Format kWebVttFormat = {
    .name = "vtt",
    .common_name = "WebVTT",
    .label = "WebVTT (*.VTT)",
    .extension = ".vtt",
    .write = WriteWebVtt,
    .probe = WebVttProbeScore,
    .open = OpenWebVttReader,
};
