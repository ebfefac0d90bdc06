#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "pipeline/cue_reader.h"

// "start-end text|next line": a cue's times in milliseconds and its lines.
std::string TimesAndLines(const Cue& cue);

// The cues that open's reader gives for bytes, written to a file named
// file_name, each as describe shows it, joined by "; ".
std::string ReadCues(CueReaderEntry open, const std::string& file_name, const std::string& bytes,
                     const ReaderSettings& settings = {},
                     const std::function<std::string(const Cue&)>& describe = TimesAndLines);

// A cue as a test compares it: times, the lines joined by "|", and each span
// as "kind@line:begin-end=value".
struct SeenCue {
  std::int64_t start;
  std::int64_t end;
  std::string text;
  std::string spans;
  int alignment;
  bool is_last;
  bool operator==(const SeenCue&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SeenCue& cue);

// The cues that open's reader gives for bytes, written to a file named
// file_name, each as a SeenCue.
std::vector<SeenCue> ReadSeenCues(CueReaderEntry open, const std::string& file_name,
                                  const std::string& bytes, const ReaderSettings& settings = {});
