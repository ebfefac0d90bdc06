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
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t markup_end = EndOfMarkupAt(line, at);
    if (markup_end != at) {
      at = markup_end;
      continue;
    }
    // A byte that continues a UTF-8 sequence adds no character.
    if ((static_cast<unsigned char>(line[at]) & 0xC0) != 0x80) ++count;
    ++at;
  }
  return count;
}
