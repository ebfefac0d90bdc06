#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/text_file_reader.h"

// How much the first bytes of an input look like ZeRog, 0 to 100: its
// "% Zero G" header first, or an event line first.
int ZeRogProbeScore(std::string_view start);

// Reads ZeRog's event lines, "E 1 H:MM:SS.CC H:MM:SS.CC STYLE NAME TEXT" as
// Rivlet writes them, from where input stands; "\n" breaks the text, which
// has no markup. Other lines are skipped.
std::unique_ptr<CueReader> OpenZeRogReader(TextFileReader& input, const ReaderSettings& settings);

extern const Format kZeRogFormat;
