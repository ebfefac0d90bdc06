#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// DKS as Rivlet writes it: "[hh:mm:ss]text" starts a cue, "[br]" between
// display lines, and "[hh:mm:ss]" alone ends it; else it ends where the next starts.
int DksProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenDksReader(TextFileReader& input, const ReaderSettings& settings);

extern const Format kDksFormat;
