#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// MacSub: "/375", the cue's lines, "/750": the frames it starts and ends at.
int MacSubProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenMacSubReader(TextFileReader& input, const ReaderSettings& settings);

extern const Format kMacSubFormat;
