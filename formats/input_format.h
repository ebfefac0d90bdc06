#pragma once

#include <span>
#include <string_view>

#include "input/cue_reader.h"
#include "platform/input_file.h"

// All there is to know about one input format: batch mode detects it from
// the content (--from NAME forces it) and reads it through its entry.
struct InputFormat {
  // Chooses the format with --from; stable, as scripts use it.
  std::string_view name;
  std::string_view label;
  // Its times are frames, read at the frame rate (-r or the rate line).
  bool times_are_frames;
  // An input not yet tested has its lines tested to be cue lines, every one
  // but the last, and is refused at the first that is not (the shape test).
  bool tests_shape;
  // How much the input's first bytes look like this format, 0 (not at all)
  // to 100; the highest score above 0 wins.
  int (*probe)(std::string_view start);
  CueReaderEntry open;
};

// Every format batch mode reads, MicroDVD first.
std::span<const InputFormat> InputFormats();
const InputFormat& MicroDvdInput();
// The format named (in any case), or null.
const InputFormat* FindInputFormat(std::string_view name);
// The format the input's first bytes score highest for, or null where none
// recognises them.
const InputFormat* DetectInputFormat(const InputFile& input);
