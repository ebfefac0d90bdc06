#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// LRC lyrics: lines of one or more times "[mm:ss]", "[mm:ss.x]", "[mm:ss.xx]"
// or "[mm:ss.xxx]" and a text, each time a cue in file order, which ends
// where the next time in file order stands; a time with no text ends the cue
// before it. ID tags ("[ar:...]") stand around them; "[offset:+N]" makes the
// times after it N ms earlier. A time tag that cannot be read is refused,
// naming the line; lines of no tag at all are skipped.
int LrcProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenLrcReader(TextFileReader& input, const ReaderSettings& settings);
// Reads the whole input as the reader does, refusing it where the reader
// would: before an output written in place is touched.
void TestLrcInput(const InputFile& input, const MicroDvdRules& rules);

extern const Format kLrcFormat;
