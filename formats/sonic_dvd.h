#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// SonicDVD: "0001  HH:MM:SS:FF  HH:MM:SS:FF  first line", the cue's further
// lines after it, and a blank line between cues. FF are hundredths.
int SonicDvdProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenSonicDvdReader(TextFileReader& input, const ReaderSettings& settings);

extern const Format kSonicDvdFormat;
