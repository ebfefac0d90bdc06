#pragma once

#include <optional>
#include <string_view>

// The number of a line typed in answer to a request for a real number: the
// run of characters after the leading blanks, up to the next blank or the end
// of the line, at most 64 characters. Empty when the line holds only blanks.
std::string_view NumberText(std::string_view line);

// A real number in the usual decimal form: an optional sign, digits with an
// optional decimal point, an optional exponent of "E" or "e", an optional sign
// and digits. Nothing else is accepted (no blanks, no "inf", no hexadecimal).
// A value too large for a double gives an infinity, one too small a zero.
std::optional<double> ParseRealNumber(std::string_view text);
