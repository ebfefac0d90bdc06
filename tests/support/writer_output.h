#pragma once

#include <string>
#include <string_view>

#include "formats/convert.h"
#include "formats/formats.h"

// The format table's entry with the given menu label.
const Format& FormatLabelled(std::string_view menu_label);

// Runs the writer of the menu entry with the given label on input_bytes in a
// fresh folder and returns the bytes of the file it wrote.
std::string ConvertWith(std::string_view menu_label, std::string_view input_bytes,
                        double frame_rate = 25.0);

// The bytes of a fixture file under tests/golden/ (path relative to that folder).
std::string GoldenFile(std::string_view relative_path);
