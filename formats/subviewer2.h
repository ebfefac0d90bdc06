#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// SubViewer 2.0: an [INFORMATION] header, then records of a line
// "hh:mm:ss.cc,hh:mm:ss.cc" and text lines up to a blank one, "[br]" between
// display lines.
int SubViewer2ProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenSubViewer2Reader(TextFileReader& input, const ReaderSettings& settings);

extern const Format kSubViewer2Format;
