#include "writers/sami.h"

#include "input/sami_reader.h"
#include "platform/text_encoding.h"
#include "timecode/milliseconds.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/style_markup.h"

void WriteSami(Conversion& conversion, const WriterSettings& settings) {
  const StyledMilliseconds milliseconds(settings.frame_rate, settings.TimeRetiming());
  // The dialogue's SAMI writes the text as it comes; today's players read it as HTML.
  const StyleMarkup markup = settings.clean ? StyleMarkup::kCleanSami : StyleMarkup::kSami;
  TextFileWriter& file = conversion.Output();
  file.Line("<SAMI>");
  file.Line("<HEAD>");
  if (!settings.character_set.empty()) {
    file.Line("   <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=",
              CharacterSetOf(settings.character_set).name, "\">");
  }
  file.Line("   <STYLE TYPE=\"Text/css\">");
  file.Line("   <!--");
  file.Line("      P {margin-left: 29pt; margin-right: 29pt; font-size: 14pt;");
  file.Line("      text-align: center; font-family: tahoma, arial, sans-serif;");
  file.Line("      font-weight: bold; color: white; background-color: black;}");
  file.Line("      .SUBTTL {Name: 'Subtitles'; Lang: en-US; SAMIType: CC;}");
  file.Line("   -->");
  file.Line("   </STYLE>");
  file.Line("</HEAD>");
  file.Line("<BODY>");
  // Each cue shows its text at its start and a blank at its end.
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line("   <SYNC START=", milliseconds(cue.start), '>');
    out.Write("      <P>");
    WriteStyledLines(out, cue, markup, LineBreakMarkup::kHtml);
    out.Line();
    out.Line("   <SYNC START=", milliseconds(cue.end), '>');
    out.Line("      <P>&nbsp;");
  });
  file.Line("</BODY>");
  file.Write("</SAMI>");
}

const Format kSamiFormat = {
    .name = "smi",
    .common_name = "SAMI",
    .label = "Sami (*.SMI)",
    .extension = ".Smi",
    .menu_number = 6,
    .write = WriteSami,
    .probe = SamiProbeScore,
    .open = OpenSamiReader,
};
