#include "formats/microdvd/microdvd.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/microdvd/microdvd_lines.h"
#include "formats/microdvd/microdvd_reader.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/style_markup.h"
#include "pipeline/writer_settings.h"
#include "timecode/retiming.h"

namespace {

// MicroDVD again: the frame-rate line {1}{1}RATE, then every cue with its
// frames at the output rate (--to-fps, else the input's).
void WriteMicroDvd(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  const double output_rate =
      settings.output_frame_rate > 0 ? settings.output_frame_rate : settings.frame_rate;
  // The shortest digits that read back as the rate, never with an exponent.
  char rate_digits[400];
  const char* const rate_end =
      std::to_chars(rate_digits, rate_digits + sizeof rate_digits, output_rate,
                    std::chars_format::fixed)
          .ptr;
  // An empty input needs no rate, and gives none.
  if (output_rate > 0) {
    conversion.Output().Line("{1}{1}", std::string_view(rate_digits, static_cast<std::size_t>(
                                                                         rate_end - rate_digits)));
  }
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Write('{', RetimedFrame(cue.start, frame_rate, output_rate, 0), "}{",
              RetimedFrame(cue.end, frame_rate, output_rate, 0), '}');
    // The spans that the codes of the input became are codes again.
    WriteStyledLines(out, cue, StyleMarkup::kMicroDvd, LineBreakMarkup::kBar);
    out.Line();
  });
}

// The first line that is not blank is a cue line or the {1}{1}RATE line. An
// input of blank lines is MicroDVD where nothing else claims it; a line of
// other text is no subtitle, though the dialogue's shape test lets a last
// line of any text through.
int MicroDvdProbeScore(std::string_view start) {
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  while (!start.empty()) {
    const std::size_t stop = start.find_first_of("\r\n");
    const std::string_view line = start.substr(0, stop);
    if (!IsBlankLine(line)) {
      return IsCueLine(line) || ParseFrameRateLine(line).has_value() ? 100 : 0;
    }
    if (stop == std::string_view::npos) break;
    start.remove_prefix(stop + 1);
  }
  return 1;
}

}  // namespace

const Format kMicroDvdFormat = {
    .name = "microdvd",
    .common_name = "MicroDVD",
    .label = "MicroDVD (*.SUB)",
    .extension = ".sub",
    .write = WriteMicroDvd,
    .writes_frame_numbers = true,
    .probe = MicroDvdProbeScore,
    .times_are_frames = true,
    .shape_test = RefuseUnlessMicroDvd,
    .open = OpenMicroDvdReader,
};
