#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// PJS: `    375,    750, "first|second"`, one line a cue; the numbers are
// the frames it starts and ends at.
int PjsProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenPjsReader(TextFileReader& input, const ReaderSettings& settings);

extern const Format kPjsFormat;
