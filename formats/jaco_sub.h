#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// JacoSub: "#" lines (the header, comments and directives) and one line a
// cue, "H:MM:SS.FF H:MM:SS.FF {NTP} first/nsecond"; a directive in braces
// before the text is skipped, and "\n" breaks a line as "/n" does. FF are
// hundredths.
int JacoSubProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenJacoSubReader(TextFileReader& input, const ReaderSettings& settings);

extern const Format kJacoSubFormat;
