#include "formats/substation/substation_scripts.h"

#include <string_view>

#include "formats/substation/substation_reader.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/style_markup.h"
#include "timecode/clock.h"

namespace {

// What tells the two script versions apart.
struct ScriptVersion {
  std::string_view script_type;
  std::string_view styles_section;
  std::string_view style_format;
  std::string_view default_style;
  std::string_view event_format;
  // Before the start time of every event line: its first field.
  std::string_view event_opening;
  // Between the end time and the text: style, name, margins and effect.
  std::string_view event_middle;
};

constexpr ScriptVersion kSubStationAlpha = {
    "v4.00",
    "[V4 Styles]",
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour, "
    "BackColour, Bold, Italic, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, "
    "MarginV, AlphaLevel, Encoding",
    "Style: Default,Arial,16,16777215,65535,0,0,0,0,1,1,0,2,10,10,10,0,1",
    "Format: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text",
    "Dialogue: Marked=0,",
    ",Default,,0000,0000,0000,,",
};

constexpr ScriptVersion kAdvancedSubStationAlpha = {
    "v4.00+",
    "[V4+ Styles]",
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
    "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
    "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding",
    "Style: Default,Arial,16,&H00FFFFFF,&H0000FFFF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,"
    "1,1,0,2,10,10,10,1",
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text",
    "Dialogue: 0,",
    ",Default,,0,0,0,,",
};

void WriteScript(Conversion& conversion, const WriterSettings& settings,
                 const ScriptVersion& version) {
  // Players want the nearest hundredth, whatever else the options say.
  const Retiming retiming{TimeRounding::kNearest};
  const StyledClock<ClockStyle::kSsa> clock(settings.frame_rate, retiming);
  TextFileWriter& file = conversion.Output();
  file.Line("[Script Info]");
  file.Line("ScriptType: ", version.script_type);
  // The size of the Default style is taken against this frame.
  file.Line("PlayResX: 384");
  file.Line("PlayResY: 288");
  file.Line();
  file.Line(version.styles_section);
  file.Line(version.style_format);
  file.Line(version.default_style);
  file.Line();
  file.Line("[Events]");
  file.Line(version.event_format);
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Write(version.event_opening, clock(cue.start), ',', clock(cue.end),
              version.event_middle);
    WriteStyledLines(out, cue, StyleMarkup::kSubStation, LineBreakMarkup::kAss);
    out.Line();
  });
}

}  // namespace

void WriteSubStationAlphaScript(Conversion& conversion, const WriterSettings& settings) {
  WriteScript(conversion, settings, kSubStationAlpha);
}

void WriteAdvancedSubStationAlpha(Conversion& conversion, const WriterSettings& settings) {
  WriteScript(conversion, settings, kAdvancedSubStationAlpha);
}

const Format kAdvancedSubStationAlphaFormat = {
    .name = "ass",
    .common_name = "Advanced SubStation Alpha",
    .label = "Advanced SubStation Alpha (*.ASS)",
    .extension = ".ass",
    .write = WriteAdvancedSubStationAlpha,
    .probe = SubStationProbeScore,
    .open = OpenSubStationReader,
};
