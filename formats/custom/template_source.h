#pragma once

#include "formats/custom/custom_format.h"
#include "formats/custom/string_list.h"
#include "platform/text_file_writer.h"

// The custom format's template lines and how they are filled in.
struct CustomTemplate {
  StringList lines = StringList::CreateList();
  TemplateFilling filling;
};

// Where the custom writer gets its template. It asks once the output exists,
// since the dialogue writes the header lines there as they are typed.
class TemplateSource {
 public:
  virtual ~TemplateSource() = default;

  // Writes the header lines to output, then gives the template, which lives
  // as long as the source.
  virtual const CustomTemplate& TemplateFor(TextFileWriter& output) = 0;
};
