#include "writers/conversion.h"

#include <string>

ShortString OutputFileName(const ShortString& output_base_name, std::string_view extension) {
  ShortString name = output_base_name;
  name.Append(extension);
  return name;
}

namespace {

// Creating the output would truncate the input before it is read: refuse instead.
ShortString RefuseToReplaceInput(const InputFile& input, const ShortString& output_file_name) {
  if (input.IsSameFileAs(output_file_name)) {
    throw OutputIsInputRefusal("The output file " + output_file_name.ToString() +
                               " is the input file " + input.Name() + "; nothing was written.");
  }
  return output_file_name;
}

}  // namespace

Conversion::Conversion(const InputFile& input, const ShortString& output_base_name,
                       std::string_view extension)
    : input_(input),
      output_(RefuseToReplaceInput(input, OutputFileName(output_base_name, extension))) {
  // The output keeps the input's encoding.
  if (input_.StartsWithByteOrderMark()) output_.Write("\xEF\xBB\xBF");
}

void Conversion::FormatCues(CueFormatter format, bool numbered) {
  // Small inputs are not worth the threads.
  const std::uint64_t data_start = input_.Offset();
  if (chunking_.workers == 0 || input_.FileSize() < data_start + 2 * chunking_.chunk_bytes) {
    FormatLines(input_, UINT64_MAX, 1, output_, format);
    return;
  }
  FormatInChunks(input_, numbered, chunking_, format, output_);
}

void Conversion::Finish() {
  input_.Close();
  output_.Close();
}
