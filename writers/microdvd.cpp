#include "writers/microdvd.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "timecode/retiming.h"
#include "writers/cue_text.h"
#include "writers/style_markup.h"

void WriteMicroDvd(Conversion& conversion, const WriterSettings& settings) {
  const double frame_rate = settings.frame_rate;
  const double output_rate =
      settings.output_frame_rate > 0 ? settings.output_frame_rate : settings.frame_rate;
  const std::int64_t shift_milliseconds = settings.shift_milliseconds;
  // The shortest digits that read back as the rate, never with an exponent.
  char rate_digits[400];
  const char* const rate_end =
      std::to_chars(rate_digits, rate_digits + sizeof rate_digits, output_rate,
                    std::chars_format::fixed)
          .ptr;
  conversion.Output().Line(
      "{1}{1}", std::string_view(rate_digits, static_cast<std::size_t>(rate_end - rate_digits)));
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Write('{', RetimedFrame(cue.start, frame_rate, output_rate, shift_milliseconds), "}{",
              RetimedFrame(cue.end, frame_rate, output_rate, shift_milliseconds), '}');
    // The spans that the codes of the input became are codes again.
    WriteStyledLines(out, cue, StyleMarkup::kMicroDvd, LineBreakMarkup::kBar);
    out.Line();
  });
}
