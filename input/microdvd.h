#pragma once

#include <cstdint>
#include <string_view>

#include "common/cue.h"
#include "platform/input_chunks.h"
#include "platform/input_file.h"

// A cue taken from one input line: the frame numbers of the two brace fields,
// and the text after them as display lines, split before the first "|" (the
// rest, bars and all, is the second line). The cue's views point into the
// line, which must outlive it, and into this, which a copy points anew.
struct MicroDvdCue {
  MicroDvdCue() = default;
  MicroDvdCue(const MicroDvdCue& other) { *this = other; }
  MicroDvdCue& operator=(const MicroDvdCue& other) {
    line_room[0] = other.line_room[0];
    line_room[1] = other.line_room[1];
    cue = other.cue;
    cue.lines = {line_room, other.cue.lines.size()};
    is_cue_line = other.is_cue_line;
    return *this;
  }

  Cue cue;
  std::string_view line_room[2];
  // Whether the line has the shape of a cue line (IsCueLine).
  bool is_cue_line = false;
};

bool IsCueLine(std::string_view line);
// Whether every line but the last is a cue line. Reads the open file from its
// start, a large one shared out among threads as chunking says; file-system
// failures throw RuntimeError.
bool IsMicroDvdFile(const InputFile& input,
                    const ChunkSettings& chunking = ChunkSettings::ForThisProcess());
std::int32_t ParseFrameNumber(std::string_view frame_text);
// The fields taken apart, then ParseFrameNumber on both frame texts.
MicroDvdCue ParseCue(std::string_view line);
// The same into parsed, which stays where it is: no copy of a returned cue.
void ParseCue(std::string_view line, MicroDvdCue& parsed);
