#include "app/custom_template_file.h"

#include "platform/refusal.h"
#include "platform/text_file_reader.h"

void ReadCustomTemplateFile(const ShortString& file_name, std::vector<ShortString>& header_lines,
                            StringList& custom_template) {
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
        header_lines.push_back(line);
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
  throw Refusal(file_name.ToString() +
                (inside_template ? ": no line \"END\" after \"BEGIN\" in the template"
                                 : ": no line \"BEGIN\" in the template"));
}
