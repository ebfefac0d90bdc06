#include "writers/sami.h"

#include "timecode/milliseconds.h"
#include "writers/conversion.h"

void WriteSami(const ShortString& input_file_name, const ShortString& output_base_name,
               double frame_rate) {
  Conversion conversion(input_file_name, output_base_name, ".Smi");
  TextFileWriter& out = conversion.Output();
  out.Line("<SAMI>");
  out.Line("<HEAD>");
  out.Line("   <STYLE TYPE=\"Text/css\">");
  out.Line("   <!--");
  out.Line("      P {margin-left: 29pt; margin-right: 29pt; font-size: 14pt;");
  out.Line("      text-align: center; font-family: tahoma, arial, sans-serif;");
  out.Line("      font-weight: bold; color: white; background-color: black;}");
  out.Line("      .SUBTTL {Name: 'Subtitles'; Lang: en-US; SAMIType: CC;}");
  out.Line("   -->");
  out.Line("   </STYLE>");
  out.Line("</HEAD>");
  out.Line("<BODY>");
  // Each cue shows its text at its start and a blank at its end.
  conversion.ForEachCue([&](const Cue& cue, bool) {
    const MarkedText text = MarkedLineBreak(cue.text, "smi");
    out.Line("   <SYNC START=", CountMilliseconds(cue.start_frame, frame_rate), '>');
    out.Line("      <P>", text.before_break, text.line_break, text.after_break);
    out.Line("   <SYNC START=", CountMilliseconds(cue.end_frame, frame_rate), '>');
    out.Line("      <P>&nbsp;");
  });
  out.Line("</BODY>");
  out.Write("</SAMI>");
  conversion.Finish();
}
