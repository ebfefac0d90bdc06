#pragma once

#include "pipeline/format.h"

// TTML, read as formats/ttml/ttml_reader.h says, written as IMSC 1 Text.
extern const Format kTtmlFormat;
