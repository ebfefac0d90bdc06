#pragma once

#include <span>
#include <string_view>

#include "common/short_string.h"
#include "platform/input_file.h"

// Every writer takes the input opened once by the name as typed, the output
// base name exactly as typed and the typed frame rate.
using WriterFunction = void (*)(const InputFile& input, const ShortString& output_base_name,
                                double frame_rate);

// One menu entry: what the menu shows, what the writer appends, and the writer;
// the name that chooses it on the command line, and whether the writer reads the
// frame rate at all (those that copy the frame numbers ignore it; the custom
// format reads it only when it fills in clock times).
struct OutputFormat {
  std::string_view label;
  std::string_view extension;
  WriterFunction write;
  std::string_view name;
  bool uses_frame_rate = true;
};

// The 22 entries in menu order.
std::span<const OutputFormat> OutputFormats();
