#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "pipeline/cue_reader.h"

class Conversion;
struct WriterSettings;

// When a format's writer reads the frame rate.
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

// How much an input's first bytes look like a format, 0 (not at all) to 100.
using ProbeEntry = int (*)(std::string_view start);

inline constexpr int kNotInMenu = 0;

// All there is to know about one format, defined in its module: the menu,
// the command line, the help, the format list, detection and the conversion
// read it; nothing else names an extension or asks which format it has.
struct Format {
  // Chooses the format with -f and --from; stable, as scripts use it.
  std::string_view name;
  // The format as messages name it ("SubRip").
  std::string_view common_name;
  // As the menu and the format list show it ("SubRip (*.SRT)").
  std::string_view label;
  // Appended to the output base name as typed.
  std::string_view extension;
  // Other extensions that name it in an output's name (-o FILE); never
  // appended.
  std::span<const std::string_view> other_extensions = {};
  // Entry n of the menu is drawn on screen row n + 2; scripts choose by number
  // too. kNotInMenu for the formats only batch mode offers.
  int menu_number = kNotInMenu;

  WriterEntry write;
  FrameRateNeed frame_rate = FrameRateNeed::kAlways;
  // Its cue times are frame numbers at a rate (--to-fps sets it), not clock times.
  bool writes_frame_numbers = false;
  // The writer asks WriterSettings::template_source for its template.
  bool needs_template = false;
  // The rows a cue's text may fill on the screen it is shown on; its writer
  // breaks longer lines and refuses, naming it, a cue that needs more rows.
  // 0: the text goes out as long as it is.
  std::size_t most_rows = 0;
  // The frame rates it writes timecodes at: the first, unless --to-fps or -r
  // names another of them; --to-fps takes these alone. Empty where it writes
  // no timecodes.
  std::span<const double> timecode_rates = {};

  // Null for a format that is written only; of the formats read, the highest
  // score above 0 wins.
  ProbeEntry probe = nullptr;
  // Its times are frames, read at the frame rate (-r or the rate line).
  bool times_are_frames = false;
  // An input not yet tested has its lines tested to be cue lines, every one
  // but the last, and is refused at the first that is not (the shape test):
  // this tests a whole input, its reader each line as it reads. Null where
  // no shape is tested.
  WholeInputTest shape_test = nullptr;
  CueReaderEntry open = nullptr;
  // Its files name their own encoding: --from-encoding, --to-encoding and
  // encoding detection do not apply, its reader takes the bytes undecoded,
  // and its output takes no byte order mark from the input.
  bool own_encoding = false;

  bool Reads() const { return probe != nullptr; }
};
