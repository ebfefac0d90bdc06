#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// TMPlayer: "hh:mm:ss:text" or "hh:mm:ss=text", and as Rivlet writes it
// "hh:mm:ss,t=text" in tenths; "|" between display lines. A time with no text
// ends the cue before it; else a cue ends where the next starts.
int TmPlayerProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenTmPlayerReader(TextFileReader& input, const ReaderSettings& settings);

extern const Format kTmPlayerFormat;
