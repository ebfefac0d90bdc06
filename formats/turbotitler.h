#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// TurboTitler: "H:MM:SS.FF,H:MM:SS.FF,NTP first|second", one line a cue; the
// field before the text (NTP) is skipped whatever it says. FF are hundredths.
int TurboTitlerProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenTurboTitlerReader(TextFileReader& input,
                                                 const ReaderSettings& settings);

extern const Format kTurboTitlerFormat;
