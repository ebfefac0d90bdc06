#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// MPL2 (as Rivlet writes MPlayer2): "[start][end]text" in tenths of a
// second, "|" between display lines, a "/" before a line making it italic. An
// empty end ends the cue where the next starts.
int Mpl2ProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenMpl2Reader(TextFileReader& input, const ReaderSettings& settings);

extern const Format kMPlayer2Format;
