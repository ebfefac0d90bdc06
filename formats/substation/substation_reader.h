#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "platform/text_file_reader.h"

// A SubStation time "H:MM:SS.CC" in milliseconds: hours of any number of
// digits, blanks around it, the digits after the point a decimal fraction of
// a second (hundredths as written, but read as many as there are).
std::optional<std::int64_t> ParseSubStationTime(std::string_view text);

// How much the first bytes of an input look like a SubStation script, 0 to
// 100: a "[Script Info]" line first (after comments and blank lines), or
// a "Dialogue:" line with its two times, as Rivlet's own SubStation has
// without any section.
int SubStationProbeScore(std::string_view start);

// Reads the "Dialogue:" lines of SubStation Alpha v4 and Advanced SubStation
// scripts from where input stands, in file order: those of [Events], in the
// field order of its "Format:" line (v4's by default), and those before any
// section, as Rivlet writes SubStation without --clean, where "/n" breaks a
// line too. "\N" and "\n" break lines, "\h" is a no-break space. Override
// blocks of \i \b \u \s \c \1c \fn \fs and \an are read as settings say;
// a block with any other tag (or none) is unknown markup.
std::unique_ptr<CueReader> OpenSubStationReader(TextFileReader& input,
                                                const ReaderSettings& settings);
