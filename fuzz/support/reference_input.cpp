/*
 * Cuts raw file bytes into lines, and a cue line into its frame numbers and text, with simple
 * searches and copies that give the expected results for a comparison. The split takes the braces
 * for granted, so its result has meaning only for a line that passes the cue line test. The pieces
 * are returned as strings of their own and do not depend on the input staying alive.
 */
#include "support/reference_input.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// substr throws when it starts past the end, so the count is capped: too large a count, npos
// included, gives an empty text.
std::string_view DropFront(std::string_view text, std::size_t count) {
  return text.substr(std::min(count, text.size()));
}

// The text up to (not including) the first "}", or all of it.
std::string_view UpToBrace(std::string_view text) { return text.substr(0, text.find('}')); }

}  // namespace

std::string CutTo255(std::string_view text) { return std::string(text.substr(0, 255)); }

std::vector<std::string> ReferenceLines(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  bytes = bytes.substr(0, bytes.find('\x1A'));
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    // npos is the largest value, so the smaller result is the nearer line end, and it is npos only
    // when neither character is left.
    const std::size_t end = std::min(bytes.find('\r', start), bytes.find('\n', start));
    if (end == std::string_view::npos) {
      if (start < bytes.size() || lines.empty()) lines.push_back(CutTo255(bytes.substr(start)));
      return lines;
    }
    lines.push_back(CutTo255(bytes.substr(start, end - start)));
    start = end + 1;
    if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
  }
}

bool ReferenceIsCueLine(std::string_view line) {
  if (line.empty() || line[0] != '{') return false;
  const std::size_t first_close = line.find('}', 1);
  if (first_close == std::string_view::npos) return false;
  if (!AllDigits(line.substr(1, first_close - 1))) return false;
  if (first_close + 1 >= line.size() || line[first_close + 1] != '{') return false;
  // The second number needs no closing brace, and neither number needs a digit, so "{1}{2" and
  // "{}{}" both pass.
  return AllDigits(UpToBrace(line.substr(first_close + 2)));
}

ReferenceCue ReferenceSplitCue(std::string_view line) {
  std::string_view rest = DropFront(line, 1);
  const std::string_view start = UpToBrace(rest);
  rest = DropFront(rest.substr(start.size()), 2);
  const std::string_view end = UpToBrace(rest);
  rest = DropFront(rest.substr(end.size()), 1);
  return {std::string(start), std::string(end), std::string(rest)};
}

std::int32_t ReferenceFrameNumber(std::string_view text) {
  // A text of spaces alone gives npos here, becomes empty and ends as 0.
  text = DropFront(text, text.find_first_not_of(' '));
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text[0] == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return 0;
  std::uint64_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  // The negative range reaches one further: "-2147483648" is kept, while "2147483648" gives 0.
  const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                      : std::int64_t{std::numeric_limits<std::int32_t>::max()};
  if (magnitude > static_cast<std::uint64_t>(limit)) return 0;
  const auto value = static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);
}

ReferenceTextLines ReferenceSplitTextLines(std::string_view text) {
  const std::size_t bar = text.find('|');
  if (bar == std::string_view::npos) return {std::string(text), ""};
  return {std::string(text.substr(0, bar)), std::string(text.substr(bar + 1))};
}

std::string ReferenceMarkLineBreak(std::string_view text, std::string_view style_tag) {
  const std::size_t bar = text.find('|');
  if (bar == std::string_view::npos) return std::string(text);
  const std::string_view markup = style_tag == "sub"   ? "[br]"
                                  : style_tag == "ssa" ? "/n"
                                  : style_tag == "zeg" ? "\\n"
                                                       : "<br>";
  // The cut comes after the markup is in, so a 255-character text whose bar becomes "<br>" loses
  // three characters at the end.
  return CutTo255(std::string(text.substr(0, bar)) + std::string(markup) +
                  std::string(text.substr(bar + 1)));
}
