#include "common/ascii_case.h"

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t at = 0; at < prefix.size(); ++at) {
    if (AsciiLower(text[at]) != AsciiLower(prefix[at])) return false;
  }
  return true;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithIgnoringCase(a, b);
}

std::size_t FindIgnoringCase(std::string_view text, std::string_view part) {
  if (part.empty()) return 0;
  const char first = AsciiLower(part.front());
  // A part that starts with no letter (a tag's "<") is looked for by memchr.
  const bool letter = first >= 'a' && first <= 'z';
  for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
    if (!letter && (at = text.find(first, at)) == std::string_view::npos) break;
    if (StartsWithIgnoringCase(text.substr(at), part)) return at;
  }
  return std::string_view::npos;
}
