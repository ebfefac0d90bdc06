#pragma once

#include <functional>
#include <string>

#include "pipeline/cue_reader.h"

// "start-end text|next line": a cue's times in milliseconds and its lines.
std::string TimesAndLines(const Cue& cue);

// The cues that open's reader gives for bytes, written to a file named
// file_name, each as describe shows it, joined by "; ".
std::string ReadCues(CueReaderEntry open, const std::string& file_name, const std::string& bytes,
                     const ReaderSettings& settings = {},
                     const std::function<std::string(const Cue&)>& describe = TimesAndLines);
