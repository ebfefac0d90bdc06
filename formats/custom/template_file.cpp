#include "formats/custom/template_file.h"

#include "platform/refusal.h"
#include "platform/text_file_reader.h"

TemplateFile::TemplateFile(std::string_view file_name, const TemplateFilling& filling) {
  template_.filling = filling;
  StringList& custom_template = template_.lines;
  TextFileReader file(file_name);
  StringNode* cursor = custom_template.ListHead();
  bool inside_template = false;
  ShortString line;
  for (;;) {
    file.ReadLine(line);
    if (!inside_template) {
      if (line == "BEGIN") {
        inside_template = true;
      } else {
        header_lines_.push_back(line);
      }
    } else {
      if (line == "END") {
        file.Close();
        return;
      }
      custom_template.InsertAfter(cursor, line);
      cursor = custom_template.NextNode(cursor);
    }
    if (file.AtEnd()) break;
  }
  file.Close();
  throw Refusal(std::string(file_name) +
                (inside_template ? ": no line \"END\" after \"BEGIN\" in the template"
                                 : ": no line \"BEGIN\" in the template"));
}

const CustomTemplate& TemplateFile::TemplateFor(TextFileWriter& output) {
  for (const ShortString& line : header_lines_) output.Line(line);
  return template_;
}
