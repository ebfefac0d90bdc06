#include "writers/sonic_dvd.h"

#include <cstdint>
#include <string_view>

#include "input/sonic_dvd_reader.h"
#include "timecode/clock.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"

namespace {

// Cue numbers take at least four digits; from 10000 on they simply grow longer.
std::string_view LeadingZerosOf(std::int64_t cue_number) {
  if (cue_number < 10) return "000";
  if (cue_number < 100) return "00";
  if (cue_number < 1000) return "0";
  return "";
}

}  // namespace

void WriteSonicDvd(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kColons> clock(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachNumberedCue([&](TextBuffer& out, const Cue& cue, std::int64_t number) {
    out.Line(LeadingZerosOf(number), number, "  ",
             clock(cue.start), "  ", clock(cue.end), "  ", cue.lines.front());
    for (const std::string_view line : cue.lines.subspan(1)) {
      if (!line.empty()) out.Line(line);
    }
    if (!cue.is_last) out.Line();
  });
}

const Format kSonicDvdFormat = {
    .name = "sonicdvd",
    .common_name = "SonicDVD",
    .label = "SonicDVD (*.SUB)",
    .extension = ".Sub",
    .menu_number = 7,
    .write = WriteSonicDvd,
    .probe = SonicDvdProbeScore,
    .open = OpenSonicDvdReader,
};
