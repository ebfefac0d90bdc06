#include "writers/subsonic.h"

#include <cmath>
#include <cstdint>

#include "timecode/seconds.h"
#include "writers/conversion.h"

namespace {

constexpr double kSpanSeconds = 256;

// The 256-second span of play that the frame falls in, cut toward zero. Kept a
// double: a tiny rate sends it far past any integer's range.
double SpanOf(std::int32_t frame, double frame_rate) {
  return std::trunc(frame / (frame_rate * kSpanSeconds));
}

}  // namespace

void WriteSubSonic(const ShortString& input_file_name, const ShortString& output_base_name,
                   double frame_rate) {
  Conversion conversion(input_file_name, output_base_name, ".sub");
  TextFileWriter& out = conversion.Output();
  conversion.ForEachCue([&](Cue& cue, bool) {
    cue.text.ReplaceFirst("|", "");
    out.Line("1 ", FrameToSeconds(cue.start_frame, frame_rate, "sub"), " \\ ~:\\", cue.text);
    // Times restart in every span: an end in a later span would read as an earlier time.
    if (SpanOf(cue.end_frame, frame_rate) == SpanOf(cue.start_frame, frame_rate)) {
      out.Line("1 ", FrameToSeconds(cue.end_frame, frame_rate, "sub"));
    }
  });
  conversion.Finish();
}
