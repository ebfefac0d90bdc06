#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// MPlayer's frame form: "125,200,0,first|second", one line a cue; the
// numbers are the frames it starts and ends at, and a third that is skipped.
int MPlayerProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenMPlayerReader(TextFileReader& input, const ReaderSettings& settings);

extern const Format kMPlayerFormat;
