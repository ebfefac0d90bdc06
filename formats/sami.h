#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// SAMI: <SYNC Start=ms> blocks of <P> text with <br> breaks, tags in any case;
// each cue ends at the next SYNC, a blank one (&nbsp;) showing nothing. <i> <b>
// <u> <s> and <font color="#RRGGBB"> are read as the settings say; other
// markup stays text, removed under --clean.
int SamiProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenSamiReader(TextFileReader& input, const ReaderSettings& settings);

extern const Format kSamiFormat;
