#include "app/dialogue.h"

#include <span>
#include <string>

#include "app/custom_dialogue.h"
#include "console/console.h"
#include "formats/convert.h"
#include "formats/formats.h"
#include "formats/microdvd/microdvd_lines.h"
#include "library/input_checks.h"
#include "platform/input_file.h"
#include "platform/refusal.h"
#include "timecode/decimal_time.h"

namespace {

constexpr int kMenuColumn = 40;
constexpr int kFirstMenuRow = 3;

constexpr unsigned char kDoubleHorizontal = 205;
constexpr unsigned char kDoubleVertical = 186;
constexpr unsigned char kTopLeftCorner = 201;
constexpr unsigned char kTopRightCorner = 187;
constexpr unsigned char kBottomLeftCorner = 200;
constexpr unsigned char kBottomRightCorner = 188;
constexpr unsigned char kFullBlock = 219;

// Entry 1 of the menu is on the first menu row.
void DrawLabel(const Format& format, Colour colour) {
  Console& console = TheConsole();
  console.GoTo(kMenuColumn, kFirstMenuRow + format.menu_number - 1);
  console.SetTextColour(colour);
  console.Write(format.label);
}

void MoveBar(std::size_t& bar_entry, int step, FormatRegistry formats) {
  DrawLabel(*formats[bar_entry], Colour::kWhite);
  bar_entry = static_cast<std::size_t>(static_cast<int>(bar_entry) + step);
  DrawLabel(*formats[bar_entry], Colour::kRed);
  ParkCursor();
}

ShortString Convert(const Format& format, const InputFile& input,
                    const ShortString& output_base_name, double frame_rate) {
  // The ReadMe question comes before the output is created, the template's questions after.
  if (format.needs_template) AskWhetherReadMeWasRead();
  ConsoleTemplateSource template_source;
  WriterSettings settings;
  settings.frame_rate = frame_rate;
  settings.template_source = &template_source;
  return ConvertTo(format, input, output_base_name, settings);
}

}  // namespace

void DrawBox(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom) {
  Console& console = TheConsole();
  console.SetTextColour(Colour::kWhite);
  const auto draw = [&console](int column, int row, unsigned char character) {
    console.GoTo(column, row);
    console.WriteCodePage437(character);
  };
  for (int column = left + 1; column < right; ++column) draw(column, top, kDoubleHorizontal);
  for (int column = left + 1; column < right; ++column) draw(column, bottom, kDoubleHorizontal);
  for (int row = top + 1; row < bottom; ++row) draw(left, row, kDoubleVertical);
  for (int row = top + 1; row < bottom; ++row) draw(right, row, kDoubleVertical);
  draw(left, top, kTopLeftCorner);
  draw(right, top, kTopRightCorner);
  draw(left, bottom, kBottomLeftCorner);
  draw(right, bottom, kBottomRightCorner);
}

void DrawCommandBar() {
  Console& console = TheConsole();
  console.GoTo(3, 25);
  console.SetTextColour(Colour::kRed);
  console.SetBackgroundColour(Colour::kCyan);
  console.Write("S");
  console.SetTextColour(Colour::kWhite);
  console.Write("tart Conversion");
  console.GoTo(23, 25);
  console.SetTextColour(Colour::kRed);
  console.Write("E");
  console.SetTextColour(Colour::kWhite);
  console.Write("xit");
  console.SetBackgroundColour(Colour::kBlack);
}

void ParkCursor() {
  Console& console = TheConsole();
  console.SetTextColour(Colour::kBlack);
  console.SetBackgroundColour(Colour::kBlack);
  console.GoTo(1, 1);
  console.WriteCodePage437(kFullBlock);
  console.GoTo(1, 1);
}

ShortString RunDialogue() {
  Console& console = TheConsole();
  console.SetBackgroundColour(Colour::kBlack);
  console.SetTextColour(Colour::kWhite);
  console.ClearScreen();
  DrawCommandBar();
  const FormatRegistry formats = MenuFormats();

  console.SetTextColour(Colour::kWhite);
  console.GoTo(2, 1);
  console.Write(" Rivlet 1.4");
  console.EndLine();
  console.Write("  ======================");
  console.EndLine();
  console.EndLine();

  console.Write("Input File: ");
  const ShortString input_file_name = console.ReadLine();
  if (KindOfInputFile(input_file_name) != InputFileKind::kRegularFile) {
    throw Refusal("File Not Found");
  }
  // The shape test and the conversion read this one open file, whatever is
  // saved over its name meanwhile.
  const InputFile input(input_file_name.View());
  if (!IsMicroDvdFile(input)) throw Refusal("This is not a MicroDVD (*.SUB) File", false);

  console.Write("Input File FPS: ");
  const double frame_rate = console.ReadReal(FailingOperation::kReadFrameRate);
  if (!IsUsableFrameRate(frame_rate)) throw Refusal("The frame rate must be a positive number.");

  console.Write("Output File: ");
  const ShortString output_base_name = console.ReadLine();

  DrawBox(38, 2, 77, 25);
  for (const Format* format : formats) DrawLabel(*format, Colour::kWhite);
  // The index into the format table of the entry under the bar.
  std::size_t bar_entry = 0;
  DrawLabel(*formats[bar_entry], Colour::kRed);
  ParkCursor();

  for (;;) {
    switch (console.ReadKey()) {
      case 'S':
      case 's':
        return Convert(*formats[bar_entry], input, output_base_name, frame_rate);
      case 'E':
      case 'e':
        throw Refusal("", false);
      case 'P':
        if (bar_entry + 1 < formats.size()) MoveBar(bar_entry, +1, formats);
        break;
      case 'H':
        if (bar_entry > 0) MoveBar(bar_entry, -1, formats);
        break;
      default:
        break;
    }
  }
}
