#pragma once

#include "common/short_string.h"

// What the tests on an input name found, in the order they are made.
enum class InputFileCheck { kUsable, kNotFound, kNotMicroDvd };

// The existence test, then the MicroDVD shape test. Only the name as typed
// counts, and only a regular file. A file-system failure while the shape is
// read throws RuntimeError.
InputFileCheck CheckInputFile(const ShortString& input_file_name);

