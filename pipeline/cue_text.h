#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/cue.h"
#include "platform/text_buffer.h"

// How a format marks the break between two display lines of a cue; the
// markups are named after a format that writes them so.
enum class LineBreakMarkup {
  kBar,   // | (the text as MicroDVD writes it)
  kNone,  // the lines run together
  kSub,   // [br]
  kSsa,   // /n
  kZeg,   // \n (a backslash and an n)
  kHtml,  // <br>
  kAss,   // \N (a backslash and a capital N)
};

// The cue's display lines joined by the markup, as one part for TextBuffer:
// nothing is copied before it is written, and a line may be of any length.
inline JoinedTexts JoinedLines(const Cue& cue, LineBreakMarkup markup) {
  // In the order of LineBreakMarkup.
  static constexpr std::string_view kMarkups[] = {"|", "", "[br]", "/n", "\\n", "<br>", "\\N"};
  return {cue.lines, kMarkups[static_cast<std::size_t>(markup)]};
}

// The cue's display lines, CR LF between them, as one part for TextBuffer;
// lines after the first are left out where empty, as a cue text ending in "|"
// asks.
inline JoinedTexts DisplayLines(const Cue& cue) { return {cue.lines, "\r\n", true}; }

// Writes the cue's display lines, one output line each, as DisplayLines.
inline void WriteDisplayLines(TextBuffer& out, const Cue& cue) { out.Line(DisplayLines(cue)); }

// Writes each line of text, '\n' between them, as an output line: the lines
// that a reader kept to go before a cue.
inline void WriteLinesOf(TextBuffer& out, std::string_view text) {
  while (!text.empty()) {
    const std::size_t stop = text.find('\n');
    out.Line(text.substr(0, stop));
    text.remove_prefix(stop == std::string_view::npos ? text.size() : stop + 1);
  }
}

// A number of at least width digits (zeros before it) as one part for
// TextBuffer: the fields of a clock time.
struct PaddedNumber {
  std::uint64_t value;
  std::size_t width;

  std::size_t MostBytes() const { return 20 + width; }
  char* PutInto(char* out) const {
    char digits[20];
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    for (std::size_t zeros = length; zeros < width; ++zeros) *out++ = '0';
    for (const char* digit = digits; digit != end; ++digit) *out++ = *digit;
    return out;
  }
};
