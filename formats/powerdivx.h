#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// PowerDivx: "{hh:mm:ss}{hh:mm:ss}text", "|" between display lines; an
// empty end ends the cue where the next starts.
int PowerDivxProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenPowerDivxReader(TextFileReader& input, const ReaderSettings& settings);

extern const Format kPowerDivxFormat;
