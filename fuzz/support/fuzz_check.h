#pragma once

#include <string>
#include <string_view>

// Ends the run as a finding: the message goes to standard error and the process
// aborts, so libFuzzer keeps the input that broke the property.
[[noreturn]] void Fail(std::string_view property, std::string_view detail = {});

inline void Require(bool holds, std::string_view property, std::string_view detail = {}) {
  if (!holds) Fail(property, detail);
}

// The bytes with control and non-ASCII characters as \xNN, for readable reports.
std::string Escaped(std::string_view bytes);
