#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// Spruce STL, the text subtitles of DVD Studio Pro: lines
// "hh:mm:ss:ff , hh:mm:ss:ff , text", "|" between display lines, the last
// field of each time a frame of the second at the rate -r gives; "$" lines
// set the look of the lines after them, "//" lines are comments. Any other
// line, or a frame past the rate, is refused naming the line; without a rate
// the input is refused.
int SpruceProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenSpruceReader(TextFileReader& input, const ReaderSettings& settings);
// Reads the whole input as the reader does, refusing each line the reader
// refuses, before an output written in place is touched; a frame past the
// rate, which the test is not given, is refused as the input is converted.
void TestSpruceInput(const InputFile& input, const MicroDvdRules& rules);

extern const Format kSpruceFormat;
