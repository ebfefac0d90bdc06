#pragma once

#include "formats/custom/template_source.h"

// The custom format's introduction and its question whether the ReadMe was
// read, before the output is created; "N" ends the program with nothing more
// on the screen and no file touched (Refusal).
void AskWhetherReadMeWasRead();

// The custom format's questions on the console: the header lines, each written
// to the output as soon as it is typed, up to "BEGIN"; the template lines up to
// "END"; frame or time based, the time structure and the new-line token.
class ConsoleTemplateSource : public TemplateSource {
 public:
  const CustomTemplate& TemplateFor(TextFileWriter& output) override;

 private:
  CustomTemplate template_;
};
