#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// SubSonic: "1 5.00 \ ~:\text" shows a cue at 5 seconds and "1 8.00" clears
// it. The lines of a cue were run together, and come back as one line. The
// times restart every 256 seconds: they are read as written, so a later
// span's times come back as the first span's.
int SubSonicProbeScore(std::string_view start);
// A cue with no clearing line ends where the next one starts, or, where
// that is earlier (a new span), where it starts itself.
std::unique_ptr<CueReader> OpenSubSonicReader(TextFileReader& input,
                                              const ReaderSettings& settings);

extern const Format kSubSonicFormat;
