#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// YouTube's SBV: records of a line "h:mm:ss.mss,h:mm:ss.mss" and the display
// lines up to a blank one. A record that does not start with its timing line
// is refused, naming the line.
int SbvProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenSbvReader(TextFileReader& input, const ReaderSettings& settings);
// Reads the whole input as the reader does, refusing it where the reader
// would: before an output written in place is touched.
void TestSbvInput(const InputFile& input, const MicroDvdRules& rules);

extern const Format kSbvFormat;
