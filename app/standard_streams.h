#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "platform/diagnostics.h"

// Writes all of text to standard output; a failure throws RuntimeError (the
// subject is "standard output").
void WriteToStandardOutput(std::string_view text);

// Nothing is left to report a failure of standard error itself on, so both
// of these ignore it.
void WriteToStandardError(std::string_view text);
// "rivlet: " and text as one line on standard error.
void WriteErrorLine(std::string_view text);

// The warnings about one input, each a line "rivlet: NAME: message" on
// standard error, whole even when threads warn at once.
class InputWarnings final : public Diagnostics {
 public:
  explicit InputWarnings(std::string input_name) : input_name_(std::move(input_name)) {}
  void Warn(std::string_view message) override;

 private:
  std::string input_name_;
  std::mutex lines_;
};
