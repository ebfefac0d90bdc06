#include "support/detected_format.h"

#include "formats/formats.h"
#include "platform/input_file.h"
#include "support/temp_folder.h"

std::string DetectedFormatName(const std::string& bytes) {
  TempFolder folder;
  WriteFileBytes(folder.File("in"), bytes);
  const InputFile input(folder.File("in"));
  const Format* format = DetectFormat(input);
  return format == nullptr ? "none" : std::string(format->name);
}
