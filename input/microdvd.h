#pragma once

#include <cstdint>
#include <string_view>

#include "common/short_string.h"
#include "platform/input_file.h"

// One input line taken apart: the two brace fields as written, the text after
// them, and the frame numbers made of the brace fields. The texts are views
// into the line, which must outlive the cue.
struct Cue {
  std::string_view start_frame_text;
  std::string_view end_frame_text;
  std::string_view text;
  std::int32_t start_frame = 0;
  std::int32_t end_frame = 0;
  // Whether this is the last line of the input; the conversion loop sets it.
  bool is_last = false;
};

// The display lines of a cue text: before the first "|", and everything after it.
struct TextLines {
  std::string_view first_line;
  std::string_view second_line;
};

bool IsCueLine(std::string_view line);
// Reads the open file from its start; file-system failures throw RuntimeError.
bool IsMicroDvdFile(const InputFile& input);
// The same answer, with the file tested in that many stretches side by side.
bool IsMicroDvdFileInStretches(const InputFile& input, unsigned stretch_count);
std::int32_t ParseFrameNumber(std::string_view frame_text);
// The fields taken apart, then ParseFrameNumber on both frame texts.
Cue ParseCue(std::string_view line);
// The same into cue, which stays where it is: no copy of a returned cue.
void ParseCue(std::string_view line, Cue& cue);
// The views point into text.
TextLines SplitTextLines(std::string_view text);
// How a format marks a line break inside a cue; the first three are named
// after a format that writes them so.
enum class LineBreakMarkup {
  kSub,   // [br]
  kSsa,   // /n
  kZeg,   // \n (a backslash and an n)
  kHtml,  // <br>
};
// The text with its first "|" replaced by the markup, as three pieces to write
// in order, with nothing copied. A cue's text holds at most 251 characters, so
// the marked text never passes 255.
struct MarkedText {
  std::string_view before_break;
  std::string_view line_break;
  std::string_view after_break;
};
MarkedText MarkLineBreak(std::string_view text, LineBreakMarkup markup);
