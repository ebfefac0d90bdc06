#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// Viplay: the line "{* VIPLAY SUBTITLE FILE *}", then one line a cue,
// "HH:MM:SS,mmm-HH:MM:SS,mmm=first|second".
int ViplayProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenViplayReader(TextFileReader& input, const ReaderSettings& settings);

extern const Format kViplayFormat;
