#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// DVDSubtitle: a {HEAD ... } block first, then for each cue a block
// "{T HH:MM:SS:FF" with its text lines and "}", and a block of one empty
// line at the time it ends. FF are hundredths.
int DvdSubtitleProbeScore(std::string_view start);
// A text block with no empty block after it ends where the next one starts.
std::unique_ptr<CueReader> OpenDvdSubtitleReader(TextFileReader& input,
                                                 const ReaderSettings& settings);

extern const Format kDvdSubtitleFormat;
