#pragma once

#include <string_view>

// Whether text has the form of a TimeToClock result for the style tag: hours of
// at least two digits (no leading zero past two), or only the last hour digit
// for "ssa"; minutes and seconds of two digits below 60; then the style's
// separator and decimals. A text of 255 characters may stop anywhere in that form.
bool HasClockShape(std::string_view text, std::string_view style_tag);

// Whether text has the form of a TimeToSeconds result: for "sub" whole seconds
// below 256 without leading zeros, a point and two decimals; for any other tag
// whole tenths of at least two digits, no leading zero past two.
bool HasSecondsShape(std::string_view text, std::string_view style_tag);
