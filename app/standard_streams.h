#pragma once

#include <string_view>

// Writes all of text to standard output; a failure throws RuntimeError (the
// subject is "standard output").
void WriteToStandardOutput(std::string_view text);

// Nothing is left to report a failure of standard error itself on, so both
// of these ignore it.
void WriteToStandardError(std::string_view text);
// "rivlet: " and text as one line on standard error.
void WriteErrorLine(std::string_view text);
