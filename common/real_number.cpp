#include "common/real_number.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kMaxNumberLength = 64;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips a run of digits; true when there was at least one.
bool SkipDigits(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at > start;
}

bool IsDecimalNumber(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  bool has_digits = SkipDigits(text, at);
  if (at < text.size() && text[at] == '.') {
    ++at;
    has_digits = SkipDigits(text, at) || has_digits;
  }
  if (!has_digits) return false;
  if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (!SkipDigits(text, at)) return false;
  }
  return at == text.size();
}

}  // namespace

std::string_view NumberText(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  return line.substr(start, std::min(end - start, kMaxNumberLength));
}

std::optional<double> ParseRealNumber(std::string_view text) {
  if (!IsDecimalNumber(text)) return std::nullopt;
  // The syntax is checked above, so strtod sees nothing it would read
  // differently; the program sets LC_CTYPE alone, never LC_NUMERIC, so the point is ".".
  const std::string terminated(text);
  return std::strtod(terminated.c_str(), nullptr);
}
