#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "platform/text_file_reader.h"

// A SubRip timing line "00:01:02,500 --> 00:01:04,000" in milliseconds: hours
// of any number of digits, "," or "." before the fraction of a second (which
// may be missing or shorter than three digits), blanks around the arrow, and
// anything after the end time (coordinates) ignored.
struct SubRipTiming {
  std::int64_t start;
  std::int64_t end;
};
// The times of a timing line, "H:MM:SS[,mmm] --> H:MM:SS[,mmm]" with blanks
// allowed around the arrow; nullopt for any other line. On x86-64 the form
// nearly every line has, "HH:MM:SS,mmm --> HH:MM:SS,mmm", is read sixteen
// bytes at a time.
std::optional<SubRipTiming> ParseSubRipTiming(std::string_view line);
// The same byte by byte, on every machine: what the sixteen bytes at a time
// must agree with.
std::optional<SubRipTiming> ParsePlainSubRipTiming(std::string_view line);

// How much the first bytes of an input look like SubRip, 0 to 100: a number
// line and a timing line first (after a byte order mark and blank lines), or
// a timing line alone.
int SubRipProbeScore(std::string_view start);

// Reads SubRip records from where input stands: a timing line starts a
// record, its text lines follow up to a blank line or the next timing line
// (whose number line, where a blank line is missing, is no text). Lines before
// the first timing line and between records are skipped. Times are exact
// milliseconds; the markup (<i>, <b>, <u>, <s>, <font color face size>, {\anN})
// is read as settings say.
std::unique_ptr<CueReader> OpenSubRipReader(TextFileReader& input, const ReaderSettings& settings);
