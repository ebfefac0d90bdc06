#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/cue.h"
#include "pipeline/reading_rules.h"
#include "platform/input_file.h"
#include "platform/refusal.h"
#include "platform/text_file_reader.h"

// A cue taken from one input line: the frame numbers of the two brace fields,
// timed at frame_rate, and the text after them as display lines, split before the first "|" (the
// rest, bars and all, is the second line), or as the rules say. The cue's
// views point into the line, which must outlive it, and into this, which a
// copy points anew.
struct MicroDvdCue {
  MicroDvdCue() = default;
  MicroDvdCue(const MicroDvdCue& other) { *this = other; }
  MicroDvdCue& operator=(const MicroDvdCue& other);

  Cue cue;
  // The input's, which the parse leaves as it is; 0 where it is not known.
  double frame_rate = 0.0;
  std::string_view line_room[2];
  // Where the rules ask for more: the lines, the spans of all lines, and
  // each line's stretch of them.
  std::vector<std::string_view> lines;
  std::vector<StyleSpan> spans;
  std::vector<std::span<const StyleSpan>> line_spans;
  // Whether the line has the shape of a cue line (IsCueLine).
  bool is_cue_line = false;
};

bool IsCueLine(std::string_view line);
// Whether every line but the last is a cue line (or, where the rules skip
// them, a blank line). Reads the open file from its start; file-system
// failures throw RuntimeError.
bool IsMicroDvdFile(const InputFile& input, const MicroDvdRules& rules = {});

// Thrown for an input with a line that is no cue line, but the last, where the
// conversion tests its lines; nothing is left of its output.
class NotMicroDvdRefusal : public Refusal {
 public:
  using Refusal::Refusal;
};

// Throws NotMicroDvdRefusal where IsMicroDvdFile says no: the shape test of
// the MicroDVD format.
void RefuseUnlessMicroDvd(const InputFile& input, const MicroDvdRules& rules);

std::int32_t ParseFrameNumber(std::string_view frame_text);
// The fields taken apart, then ParseFrameNumber on both frame texts.
MicroDvdCue ParseCue(std::string_view line);
// The same into parsed, which stays where it is: no copy of a returned cue.
void ParseCue(std::string_view line, MicroDvdCue& parsed);
// The line at the start of bytes, parsed as ParseCue parses it, where it
// begins "{digits}{digits}" and its line stop (CR, LF or Ctrl-Z) is among
// bytes: the fields, the split at the first "|" and the stop are found in one
// pass. Returns the line's length up to its stop; npos for any other line,
// parsed then left to ParseCue.
std::size_t ParseCueLineAt(std::string_view bytes, MicroDvdCue& parsed);
// After the plain parse of line into parsed, what the rules ask for: the
// display lines split at every "|" or the first, and the style codes at the
// start of the cue's text or of a display line (after a "|") kept, taken out,
// or taken out into spans and the alignment. Codes elsewhere in a line are text.
void SplitByRules(std::string_view line, MicroDvdCue& parsed, const MicroDvdRules& rules);
// The plain parse, then SplitByRules where the rules ask for more than it
// gives; inline, since nearly every line is under the rules that do not.
inline void ParseCue(std::string_view line, MicroDvdCue& parsed, const MicroDvdRules& rules) {
  ParseCue(line, parsed);
  if (rules.break_at_every_bar || rules.style_codes != StyleCodes::kKeep) {
    SplitByRules(line, parsed, rules);
  }
}

// What a first line "{1}{1}RATE" or "{0}{0}RATE" declares, RATE a positive
// decimal number such as 23.976 or 25, blanks after it allowed; the text is
// RATE as written, a view into the line.
struct DeclaredFrameRate {
  double rate;
  std::string_view text;
};
std::optional<DeclaredFrameRate> ParseFrameRateLine(std::string_view line);
