#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "platform/text_file_reader.h"

// A WebVTT timing line "00:01:02.500 --> 00:01:04.000 SETTINGS" in
// milliseconds: each time HH:MM:SS.mmm or MM:SS.mmm (hours of any number of
// digits), then the cue settings as written, a view into the line.
struct WebVttTiming {
  std::int64_t start;
  std::int64_t end;
  std::string_view settings;
};
std::optional<WebVttTiming> ParseWebVttTiming(std::string_view line);

// How much the first bytes of an input look like WebVTT, 0 to 100: its
// "WEBVTT" line first, after a byte order mark.
int WebVttProbeScore(std::string_view start);

// Reads WebVTT cues from where input stands: the header block, NOTE, STYLE
// and REGION blocks are skipped, a cue's identifier line is no text. &amp;
// &lt; &gt; and &nbsp; are decoded; the tags <i>, <b>, <u> and <c.CLASS> (a
// colour span where a class is one of WebVTT's colour names) are read as
// settings say, other tags are unknown markup. A cue's valid settings are
// kept as text for a WebVTT target, and, where style codes are translated,
// give its alignment where their meaning is clear.
std::unique_ptr<CueReader> OpenWebVttReader(TextFileReader& input, const ReaderSettings& settings);
