#pragma once

#include <cstddef>
#include <string_view>

// Where a markup tag that a line keeps as text ends: at begin stands '<' or
// '{' closed later on the line ("<i>", "{\an8}", "{y:i}"); else begin itself.
inline std::size_t EndOfMarkupAt(std::string_view line, std::size_t begin) {
  const char open = line[begin];
  if (open != '<' && open != '{') return begin;
  const std::size_t close = line.find(open == '<' ? '>' : '}', begin + 1);
  return close == std::string_view::npos ? begin : close + 1;
}

// The characters a reader sees in a line: its code points, spaces counted,
// the markup it keeps as text not.
inline std::size_t VisibleCharacters(std::string_view line) {
  std::size_t count = 0;
  // Most lines hold no markup: each byte but those that continue a UTF-8
  // sequence is a character.
  if (line.find('<') == std::string_view::npos && line.find('{') == std::string_view::npos) {
    for (const char c : line) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
  }
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t markup_end = EndOfMarkupAt(line, at);
    if (markup_end != at) {
      at = markup_end;
      continue;
    }
    if ((static_cast<unsigned char>(line[at]) & 0xC0) != 0x80) ++count;
    ++at;
  }
  return count;
}
