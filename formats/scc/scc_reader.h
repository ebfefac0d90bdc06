#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "platform/text_file_reader.h"

// The first line of every SCC file.
inline constexpr std::string_view kSccHeader = "Scenarist_SCC V1.0";

// Reads the captions of channel 1 as a decoder shows them: pop-on captions
// from the end of caption that shows them, roll-up and paint-on ones from
// their first character; each ends where the screen is erased, flipped or
// rolled. A malformed line is refused, naming it.
std::unique_ptr<CueReader> OpenSccReader(TextFileReader& input, const ReaderSettings& settings);
