#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// SubViewer 1.0 as Rivlet writes it: after its header, "[hh:mm:ss]", the
// text on the next line ("|" between display lines), then "[hh:mm:ss]", the
// end; a cue without the end line ends where the next starts.
int SubViewer1ProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenSubViewer1Reader(TextFileReader& input, const ReaderSettings& settings);

extern const Format kSubViewer1Format;
