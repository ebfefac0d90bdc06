#pragma once

#include <span>
#include <string_view>

#include "common/short_string.h"

// Every writer takes the names exactly as typed and the typed frame rate.
using WriterFunction = void (*)(const ShortString& input_file_name,
                                const ShortString& output_base_name, double frame_rate);

// One menu entry: what the menu shows, what the writer appends, and the writer.
struct OutputFormat {
  std::string_view label;
  std::string_view extension;
  WriterFunction write;
};

// The 22 entries in menu order.
std::span<const OutputFormat> OutputFormats();
