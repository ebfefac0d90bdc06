#pragma once

#include <memory>

#include "pipeline/cue_reader.h"
#include "platform/text_file_reader.h"

// The MicroDVD reader: one cue for every input line, the last included, but
// the blank lines the rules skip; an empty input gives one empty cue. It cuts
// long lines and warns of the first such line as the rules say, and tests the
// shape where the settings ask.
std::unique_ptr<CueReader> OpenMicroDvdReader(TextFileReader& input,
                                              const ReaderSettings& settings);
