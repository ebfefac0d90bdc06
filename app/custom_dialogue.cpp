#include "app/custom_dialogue.h"

#include <string_view>

#include "common/short_string.h"
#include "console/console.h"
#include "platform/refusal.h"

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
    filling.clock_style = ClockStyleForTimeStructure(console.ReadLine());
  }
  console.Write("New Line: ");
  filling.new_line_token = console.ReadLine();
  return filling;
}

}  // namespace

void AskWhetherReadMeWasRead() {
  Console& console = TheConsole();
  console.SetTextColour(Colour::kWhite);
  console.SetBackgroundColour(Colour::kBlack);
  console.ClearScreen();
  for (std::string_view line : kIntroduction) WriteConsoleLine(console, line);
  const unsigned char read_me_key = console.ReadKey();
  if (read_me_key == 'n' || read_me_key == 'N') throw Refusal("", false);
}

const CustomTemplate& ConsoleTemplateSource::TemplateFor(TextFileWriter& output) {
  Console& console = TheConsole();
  WriteConsoleLine(console, "Sample Text: ");
  ReadHeaderLines(console, output);
  ReadTemplateLines(console, template_.lines);
  template_.filling = AskTemplateFilling(console);
  return template_;
}
