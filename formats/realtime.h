#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// RealTime as Rivlet writes it: a <Window> header, then lines
// <Time begin="h:mm:ss.cc" end="h:mm:ss.cc" /><clear/> text, "<br>" between
// display lines; a cue without an end ends where the next begins.
int RealTimeProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenRealTimeReader(TextFileReader& input, const ReaderSettings& settings);

extern const Format kRealTimeFormat;
