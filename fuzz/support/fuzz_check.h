#pragma once

#include <string>
#include <string_view>

// Ends the run as a finding: the message goes to standard error and the process
// aborts, so libFuzzer keeps the input that broke the property.
[[noreturn]] void Fail(std::string_view property, std::string_view detail = {});

inline void Require(bool holds, std::string_view property) {
  if (!holds) Fail(property);
}

// The detail, what was seen, is made only when the property does not hold.
template <typename MakeDetail>
void Require(bool holds, std::string_view property, MakeDetail&& make_detail) {
  if (!holds) Fail(property, make_detail());
}

// The bytes with control and non-ASCII characters as \xNN, for readable reports.
std::string Escaped(std::string_view bytes);
