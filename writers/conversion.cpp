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
                       std::string_view extension, InputShape shape,
                       const ChunkSettings& chunking, std::size_t longest_line)
    : chunking_(chunking),
      line_test_(shape == InputShape::kUntested ? LineTest::kCueLines : LineTest::kNone),
      input_(input, TextFileReader::kBufferBytes, longest_line),
      output_(RefuseToReplaceInput(input, OutputFileName(output_base_name, extension)),
              [this] { TestShapeBeforeWritingInPlace(); }) {
  // The output keeps the input's encoding.
  if (input_.StartsWithByteOrderMark()) output_.Write("\xEF\xBB\xBF");
}

void Conversion::TestShapeBeforeWritingInPlace() {
  if (line_test_ == LineTest::kNone) return;
  if (!IsMicroDvdFile(input_.File(), chunking_)) {
    throw NotMicroDvdRefusal(input_.File().Name() + ": not a MicroDVD file");
  }
  line_test_ = LineTest::kNone;
}

void Conversion::FormatCues(CueFormatter format, bool numbered) {
  // Small inputs are not worth the threads.
  const LinesDone done =
      chunking_.WorthSharing(input_.Offset(), input_.FileSize())
          ? FormatInChunks(input_, numbered, line_test_, chunking_, format, output_)
          : FormatLines(input_, UINT64_MAX, 1, line_test_, output_, format);
  if (done.met_non_cue_line) {
    throw NotMicroDvdRefusal(input_.File().Name() + ": not a MicroDVD file");
  }
}

void Conversion::Finish() {
  input_.Close();
  output_.Close();
}
