#pragma once

#include <cstddef>
#include <string_view>

// ASCII letters without their case, as format names, markup tags, option
// values and encoding names are compared; other bytes stand for themselves.
inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);
// Where part first stands in text, in any case; npos where it does not.
std::size_t FindIgnoringCase(std::string_view text, std::string_view part);
