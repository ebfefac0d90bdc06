#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "common/ascii_case.h"

// The pieces that the plain-text formats' lines are made of, each taken from
// the front of text where it stands there, and what their probes look at.
namespace record_text {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Blanks (spaces and tabs) from the front.
void SkipBlanks(std::string_view& text);
bool Take(std::string_view& text, std::string_view expected);
bool Take(std::string_view& text, char expected);
// From one to most digits as a number, saturating where it does not fit.
std::optional<std::int64_t> TakeNumber(std::string_view& text, std::size_t most);
// A frame number that fits the cue model, with the digits it was written in.
std::optional<std::pair<std::int32_t, std::string_view>> TakeFrame(std::string_view& text);
// "H:MM:SS" in milliseconds: hours of one to nine digits, minutes and seconds
// of two, neither above 59.
std::optional<std::int64_t> TakeClock(std::string_view& text);
// H:M:S (minutes and seconds of one or two digits) then separator and a
// fraction of a second of one to three digits (hundredths as written,
// milliseconds with three), in milliseconds.
std::optional<std::int64_t> TakeClockAndFraction(std::string_view& text, char separator);
// The digits of a fraction of a second, as many as there are, in milliseconds.
std::optional<std::int64_t> TakeFraction(std::string_view& text);
std::string_view TrimmedBlanks(std::string_view text);
// Where the first line of text ends: its first CR or LF, npos where it has
// none. A probe passes over kilobytes of lines, which find_first_of("\r\n")
// would search a character at a time; two memchr calls search a line.
std::size_t LineEnd(std::string_view text);

// The lines of the probe's bytes, after a byte order mark, blank ones
// skipped; CR and LF each end a line.
class ProbeLines {
 public:
  explicit ProbeLines(std::string_view start);
  // The next line that is not blank; nullopt at the end.
  std::optional<std::string_view> Next();

 private:
  std::string_view rest_;
};
// The first line of start that is not blank, after a byte order mark.
std::string_view FirstTextLine(std::string_view start);
// The lines of start after the first that is not blank.
std::string_view AfterFirstTextLine(std::string_view start);

}  // namespace record_text
