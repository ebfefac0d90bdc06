#pragma once

#include <string_view>
#include <vector>

#include "common/short_string.h"
#include "formats/custom/template_source.h"

// The custom format read from a text file that holds what the dialogue takes
// after "Sample Text: ": header lines, a line "BEGIN", the template lines and a
// line "END" (whole lines, in capitals). Lines after "END" are not read. Lines
// end at CR, LF or CR LF. Read once, it serves every conversion of a run.
class TemplateFile : public TemplateSource {
 public:
  // A file without "BEGIN", or without "END" after it, is refused (Refusal,
  // naming the file); file-system failures throw RuntimeError.
  TemplateFile(std::string_view file_name, const TemplateFilling& filling);

  const CustomTemplate& TemplateFor(TextFileWriter& output) override;

 private:
  std::vector<ShortString> header_lines_;
  CustomTemplate template_;
};
