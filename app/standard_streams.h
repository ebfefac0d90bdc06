#pragma once

#include <string>
#include <string_view>

// Writes all of text to standard output; a failure throws rivlet::Error (the
// file is "standard output").
void WriteToStandardOutput(std::string_view text);

// Nothing is left to report a failure of standard error itself on, so both
// of these ignore it.
void WriteToStandardError(std::string_view text);
// "rivlet: " and text as one line on standard error.
void WriteErrorLine(std::string_view text);

// The warnings about the input being converted, each a line "rivlet: NAME:
// message" on standard error.
class InputWarnings {
 public:
  void SetInputName(std::string input_name);
  void Warn(std::string_view message);

 private:
  std::string input_name_;
};
