#include <cstdint>
#include <string_view>

#include "formats/microdvd/microdvd_lines.h"
#include "platform/text_file_reader.h"

bool IsMicroDvdFile(const InputFile& input, const MicroDvdRules& rules) {
  TextFileReader file(input, TextFileReader::kBufferBytes, rules.longest_line);
  bool all_cue_lines = true;
  // The last line is never examined: it may be a trailer such as "END".
  file.ForEachLineBefore(UINT64_MAX, [&](std::string_view line, std::uint64_t, bool is_last) {
    all_cue_lines = is_last || IsCueLine(line) || (rules.skip_blank_lines && IsBlankLine(line));
    return all_cue_lines;
  });
  return all_cue_lines;
}

void RefuseUnlessMicroDvd(const InputFile& input, const MicroDvdRules& rules) {
  if (!IsMicroDvdFile(input, rules)) throw NotMicroDvdRefusal(input.Name() + ": not a MicroDVD file");
}
