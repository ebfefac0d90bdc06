#include "support/writer_output.h"

#include <stdexcept>

#include "support/temp_folder.h"

const Format& FormatLabelled(std::string_view menu_label) {
  for (const Format* listed : MenuFormats()) {
    const Format& format = *listed;
    if (format.label == menu_label) return format;
  }
  throw std::invalid_argument("no menu entry " + std::string(menu_label));
}

namespace {

std::string GoldenPath(std::string_view relative_path) {
  return std::string(RIVLET_TEST_DATA) + "/golden/" + std::string(relative_path);
}

}  // namespace

std::string ConvertWith(std::string_view menu_label, std::string_view input_bytes,
                        double frame_rate) {
  const Format& format = FormatLabelled(menu_label);
  TempFolder folder;
  const std::string input = folder.File("input.sub");
  const std::string base = folder.File("output");
  WriteFileBytes(input, input_bytes);
  return ReadFileBytes(ConvertTo(format, InputFile(input), ShortString(base), {frame_rate}).ToString());
}

std::string GoldenFile(std::string_view relative_path) {
  return ReadFileBytes(GoldenPath(relative_path));
}
