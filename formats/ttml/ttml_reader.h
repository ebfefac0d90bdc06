#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "platform/text_file_reader.h"

// TTML (DFXP, IMSC 1 Text), read by a streaming XML parser: each <p> becomes
// a cue as it closes, so memory stays flat. Times in every form TTML allows,
// at the root's ttp: rates; begin, end and dur on body, div and p, in par and
// seq containers; <br/> breaks a line; the italics, bold, underline, line
// through and colour of spans, inline or by style references, become style
// spans; a region aligned before its content, or with its origin in the
// upper third, puts the cue at the top. A p that ends nowhere ends where the
// next starts. Input that is not well-formed, or a time TTML does not allow,
// is refused naming the line.
int TtmlProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenTtmlReader(TextFileReader& input, const ReaderSettings& settings);
