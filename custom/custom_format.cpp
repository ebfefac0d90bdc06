#include "custom/custom_format.h"

#include <cstddef>
#include <string_view>

#include "platform/console.h"
#include "platform/refusal.h"
#include "timecode/clock.h"

std::string_view StyleTagForTimeStructure(std::string_view time_structure) {
  if (time_structure == "hh:mm:ss,mss") return "srt";
  if (time_structure == "h:mm:ss.ms") return "ssa";
  if (time_structure == "hh:mm:ss") return "psb";
  if (time_structure == "hh:mm:ss:ms") return "jss";
  return "sub";
}

void ReplaceBar(ShortString& text, std::string_view token) { text.ReplaceFirst("|", token); }

namespace {

// The frame as the input wrote it (leading zeros kept), or its clock time.
ShortString FrameField(const ShortString& frame_text, std::int32_t frame,
                       const TemplateFilling& filling, double frame_rate) {
  if (filling.time_mode == TimeMode::kFrameBased) return frame_text;
  return FrameToClock(frame, frame_rate, filling.style_tag);
}

// Puts the field in place of the first placeholder in line, cut to 255
// characters; the field is only made when the placeholder is there.
template <typename MakeField>
void FillPlaceholder(ShortString& line, std::string_view placeholder, MakeField make_field) {
  const std::size_t at = line.Find(placeholder);
  if (at == ShortString::npos) return;
  line.Erase(at, placeholder.size());
  line.Insert(at, make_field());
}

}  // namespace

ShortString FillTemplateLine(const ShortString& template_line, Cue& cue,
                             const TemplateFilling& filling, double frame_rate) {
  ShortString work_line = template_line;
  FillPlaceholder(work_line, "<START>", [&] {
    return FrameField(cue.start_frame_text, cue.start_frame, filling, frame_rate);
  });
  FillPlaceholder(work_line, "<END>", [&] {
    return FrameField(cue.end_frame_text, cue.end_frame, filling, frame_rate);
  });
  ReplaceBar(cue.text, filling.new_line_token);
  // The cue text goes in last, so placeholders inside a subtitle stay as they are.
  FillPlaceholder(work_line, "<TEXT>", [&] { return std::string_view(cue.text); });
  return work_line;
}

void ConvertThroughTemplate(Conversion& conversion, const StringList& custom_template,
                            const TemplateFilling& filling, double frame_rate) {
  TextFileWriter& out = conversion.Output();
  conversion.ForEachCue([&](Cue& cue, bool) {
    ShortString template_line;
    for (const StringNode* node = custom_template.NextNode(custom_template.ListHead());
         node != custom_template.ListEnd(); node = custom_template.NextNode(node)) {
      custom_template.NodeText(node, template_line);
      out.Line(FillTemplateLine(template_line, cue, filling, frame_rate));
    }
  });
  conversion.Finish();
}

namespace {

constexpr std::string_view kIntroduction[] = {
    "  Rivlet 1.4 - Custom Subtitle Format",
    "  ===================================",
    "",
    "I strongly recommend to read the ReadMe.txt file before using",
    "this option. The ReadMe file contains information on how to use",
    "the Custom subtitle format.",
    "Have You Read The ReadMe.txt File (Y Or N)? ",
};

void WriteConsoleLine(Console& console, std::string_view text) {
  console.Write(text);
  console.EndLine();
}

// Lines up to "BEGIN" go to the output as soon as they are typed.
void ReadHeaderLines(Console& console, TextFileWriter& out) {
  for (ShortString line = console.ReadLine(); line != "BEGIN"; line = console.ReadLine()) {
    out.Line(line);
  }
}

// Lines up to "END" are kept in the order typed.
void ReadTemplateLines(Console& console, StringList& custom_template) {
  StringNode* cursor = custom_template.ListHead();
  for (ShortString line = console.ReadLine(); line != "END"; line = console.ReadLine()) {
    custom_template.InsertAfter(cursor, line);
    cursor = custom_template.NextNode(cursor);
  }
}

TemplateFilling AskTemplateFilling(Console& console) {
  TemplateFilling filling;
  WriteConsoleLine(console, "Frame Based Or Time Based: ");
  const unsigned char mode_key = console.ReadKey();
  if (mode_key == 't' || mode_key == 'T') {
    filling.time_mode = TimeMode::kTimeBased;
    console.Write("Time Structure: ");
    filling.style_tag = StyleTagForTimeStructure(console.ReadLine());
  }
  console.Write("New Line: ");
  filling.new_line_token = console.ReadLine();
  return filling;
}

}  // namespace

void WriteCustomFormat(const ShortString& input_file_name, const ShortString& output_base_name,
                       double frame_rate) {
  StringList custom_template = StringList::CreateList();
  Console& console = TheConsole();
  console.SetTextColour(Colour::kWhite);
  console.SetBackgroundColour(Colour::kBlack);
  console.ClearScreen();
  for (std::string_view line : kIntroduction) WriteConsoleLine(console, line);
  const unsigned char read_me_key = console.ReadKey();
  // Ends the program with nothing more on the screen and no file touched.
  if (read_me_key == 'n' || read_me_key == 'N') throw Refusal("", false);

  Conversion conversion(input_file_name, output_base_name, ".txt");
  WriteConsoleLine(console, "Sample Text: ");
  ReadHeaderLines(console, conversion.Output());
  ReadTemplateLines(console, custom_template);
  const TemplateFilling filling = AskTemplateFilling(console);
  ConvertThroughTemplate(conversion, custom_template, filling, frame_rate);
}
