#include "pipeline/conversion.h"

#include "platform/refusal.h"

namespace {

// Creating the output would truncate the input before it is read: refuse
// instead, unless the output is to replace the input once written.
std::string RefuseToReplaceInput(const InputFile& input, std::string output_file_name,
                                 TextFileWriter::Replacing replacing) {
  if (replacing != TextFileWriter::Replacing::kTheInput && input.IsSameFileAs(output_file_name)) {
    throw Refusal("The output file " + output_file_name +
                               " is the input file " + input.Name() + "; nothing was written.");
  }
  return output_file_name;
}

// The reader's cues, counted as they pass: first of the stages, where there are any.
class CountedCues final : public CueStage {
 public:
  CountedCues(CueReader& source, std::int64_t& count) : CueStage(source), count_(count) {}
  const Cue* Next() override {
    const Cue* cue = Source().Next();
    if (cue != nullptr) ++count_;
    return cue;
  }

 private:
  std::int64_t& count_;
};

}  // namespace

Conversion::Conversion(const InputFile& input, std::string_view output_base_name,
                       std::string_view extension, const ReaderSettings& reading,
                       std::string_view output_encoding, std::optional<int> output_descriptor,
                       bool own_encoding, TextFileWriter::Replacing replacing)
    : reading_(reading),
      input_(input, TextFileReader::kBufferBytes, reading.microdvd_rules.LineBytesRead()),
      output_(output_descriptor
                  ? TextFileWriter(*output_descriptor, "standard output",
                                   [this] { TestShapeBeforeWritingInPlace(); }, output_encoding)
                  : TextFileWriter(
                        RefuseToReplaceInput(input,
                                             std::string(output_base_name).append(extension),
                                             replacing),
                        [this] { TestShapeBeforeWritingInPlace(); }, output_encoding, replacing)) {
  // The output keeps the input's encoding, unless another is named.
  if (input_.StartsWithByteOrderMark() && output_encoding.empty() && !own_encoding) {
    output_.Write("\xEF\xBB\xBF");
  }
}

void Conversion::TestShapeBeforeWritingInPlace() {
  // A stream is read once: its reader tests the lines as it reads them, and
  // what was written before a failure stays.
  if (!reading_.tests_shape || reading_.shape_test == nullptr || input_.File().IsStream()) return;
  reading_.shape_test(input_.File(), reading_.microdvd_rules);
  reading_.tests_shape = false;
}

void Conversion::AddCountingStage() {
  stages_.push_back(std::make_unique<CountedCues>(*reader_, cues_read_));
}

CueReader& Conversion::Cues() {
  if (!stages_.empty()) return *stages_.back();
  return *reader_;
}

void Conversion::Finish() {
  input_.Close();
  output_.Close();
}
