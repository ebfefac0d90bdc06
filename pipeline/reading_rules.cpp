#include "pipeline/reading_rules.h"

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

std::string_view CutAtCharacterBoundary(std::string_view line, std::size_t longest) {
  if (line.size() <= longest) return line;
  std::size_t cut = longest;
  // A continuation byte (10xxxxxx) would be the second half of a character.
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  return line.substr(0, cut);
}
