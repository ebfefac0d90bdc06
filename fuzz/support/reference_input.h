#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Plain models of the input rules, written apart from formats/ and platform/ and
// slow on purpose, for the fuzz targets to hold the real code against.

// The first 255 characters of text.
std::string CutTo255(std::string_view text);

// The lines that a reader yields for a file of these bytes, last line included:
// a UTF-8 byte order mark at the very start is skipped, a Ctrl-Z ends the input,
// CR, LF and CR LF each end a line, a line keeps its first 255 characters, and
// the text after the last line end is a line of its own when it is not empty.
// There is always at least one line.
std::vector<std::string> ReferenceLines(std::string_view bytes);

bool ReferenceIsCueLine(std::string_view line);

struct ReferenceCue {
  std::string start_frame_text;
  std::string end_frame_text;
  std::string text;
};
ReferenceCue ReferenceSplitCue(std::string_view line);

// Leading spaces, an optional sign, then decimal digits or "$" and hex digits,
// all of the rest, within the signed 32-bit range; anything else is 0.
std::int32_t ReferenceFrameNumber(std::string_view text);

struct ReferenceTextLines {
  std::string first_line;
  std::string second_line;
};
ReferenceTextLines ReferenceSplitTextLines(std::string_view text);

std::string ReferenceMarkLineBreak(std::string_view text, std::string_view style_tag);
