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
  // How much the input's first bytes look like this format, 0 (not at all)
  // to 100; the highest score above 0 wins.
  int (*probe)(std::string_view start);
  // Null for MicroDVD, which the conversion reads line by line, a large input
  // in chunks on several threads.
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
