#pragma once

#include <span>
#include <string_view>

#include "common/short_string.h"
#include "formats/input_format.h"
#include "platform/input_file.h"
#include "writers/conversion.h"
#include "writers/writer_settings.h"

// When a format reads the frame rate.
enum class FrameRateNeed {
  kAlways,
  // It copies the frame numbers as typed.
  kNever,
  // Only when it fills in clock times: the custom format with a time structure.
  kForClockTimes,
};

// Writes the header to conversion.Output(), every cue through ForEachCue or
// ForEachNumberedCue, then the footer. The output exists when it is called.
using WriterEntry = void (*)(Conversion& conversion, const WriterSettings& settings);

// All there is to know about one output format. The menu, the command line,
// the help and the format list read it; nothing else names an extension or
// asks which format it has.
struct OutputFormat {
  // Entry n of the menu is drawn on screen row n + 2; scripts choose by number
  // too. kNotInMenu for the formats only batch mode offers.
  int menu_number;
  std::string_view label;
  // Chooses the format on the command line; stable, as scripts use it.
  std::string_view name;
  // Appended to the output base name as typed.
  std::string_view extension;
  FrameRateNeed frame_rate;
  // The writer asks WriterSettings::template_source for its template.
  bool needs_template;
  WriterEntry write;
};

inline constexpr int kNotInMenu = 0;

// The menu's formats, in menu order: the dialogue's 22.
std::span<const OutputFormat> OutputFormats();

// Every format: the menu's, then those only batch mode offers (--format NAME).
std::span<const OutputFormat> AllOutputFormats();

// The one conversion loop: creates the output base name + the format's
// extension from the open input, runs the format's writer and finishes both.
// Returns the name of the file written. An untested input with a line that is
// no cue line is refused (NotMicroDvdRefusal), its output left as it was. The
// input is read as input_format, whose reader follows reader_settings.
ShortString ConvertTo(const OutputFormat& format, const InputFile& input,
                      const ShortString& output_base_name, const WriterSettings& settings,
                      InputShape shape = InputShape::kTested,
                      const InputFormat& input_format = MicroDvdInput(),
                      const ReaderSettings& reader_settings = {});
