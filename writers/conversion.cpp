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
                       const ChunkSettings& chunking, const MicroDvdRules& rules,
                       std::string_view output_encoding,
                       std::optional<int> output_descriptor, Diagnostics* diagnostics)
    : chunking_(chunking),
      rules_(rules),
      diagnostics_(diagnostics),
      line_test_(shape == InputShape::kUntested ? LineTest::kCueLines : LineTest::kNone),
      // One byte more, to tell a line that is longer than the longest.
      input_(input, TextFileReader::kBufferBytes,
             rules.longest_line + (rules.cut_at_character_boundary ? 1 : 0)),
      output_(output_descriptor
                  ? TextFileWriter(*output_descriptor, "standard output",
                                   [this] { TestShapeBeforeWritingInPlace(); }, output_encoding)
                  : TextFileWriter(
                        RefuseToReplaceInput(input, OutputFileName(output_base_name, extension)),
                        [this] { TestShapeBeforeWritingInPlace(); }, output_encoding)) {
  // The output keeps the input's encoding, unless another is named.
  if (input_.StartsWithByteOrderMark() && output_encoding.empty()) output_.Write("\xEF\xBB\xBF");
}

void Conversion::TestShapeBeforeWritingInPlace() {
  if (line_test_ == LineTest::kNone) return;
  if (!IsMicroDvdFile(input_.File(), chunking_, rules_)) {
    throw NotMicroDvdRefusal(input_.File().Name() + ": not a MicroDVD file");
  }
  line_test_ = LineTest::kNone;
}

namespace {

// A time as a number that orders the times of the kind one reader gives.
std::int64_t OrderOf(CueTime time) {
  return time.IsFrame() ? time.FrameNumber() : time.MillisecondCount();
}

}  // namespace

void Conversion::FormatRecords(CueFormatter format) {
  CueReader& reader = *reader_;
  std::int64_t number = 0;
  std::int64_t first_disorder = 0;
  // The first cue starts after this.
  std::int64_t last_start = INT64_MIN;
  while (const Cue* cue = reader.Next()) {
    ++number;
    const std::int64_t start = OrderOf(cue->start);
    // Only the first disorder is told: after it no cue is tested.
    if (first_disorder == 0 && (start < last_start || OrderOf(cue->end) < start)) {
      first_disorder = number;
    }
    last_start = start;
    format(output_, *cue, number);
  }
  // The record's line is not known here: the warning counts cues instead.
  if (rules_.warn_of_disorder && first_disorder != 0 && diagnostics_ != nullptr) {
    diagnostics_->Warn("cue " + std::to_string(first_disorder) +
                       ": it starts before the one above it or ends before it starts; "
                       "the cues are written as they come");
  }
}

void Conversion::FormatCues(CueFormatter format, bool numbered) {
  if (reader_) {
    FormatRecords(format);
    return;
  }
  // Small inputs are not worth the threads.
  const LinesDone done =
      chunking_.WorthSharing(input_.Offset(), input_.FileSize())
          ? FormatInChunks(input_, numbered, line_test_, rules_, chunking_, format, output_)
          : FormatLines(input_, UINT64_MAX, 1, line_test_, rules_, output_, format);
  if (done.met_non_cue_line) {
    throw NotMicroDvdRefusal(input_.File().Name() + ": not a MicroDVD file");
  }
  WarnOf(done);
}

namespace {

// The number, from 1, of the line that begins at offset: found only for a
// warning, by reading the input again up to there.
std::int64_t LineNumberAt(const InputFile& input, std::uint64_t offset) {
  TextFileReader reader(input);
  std::int64_t lines_before = 0;
  reader.ForEachLineBefore(offset, [&lines_before](std::string_view, std::uint64_t, bool) {
    ++lines_before;
    return true;
  });
  return lines_before + 1;
}

}  // namespace

void Conversion::WarnOf(const LinesDone& done) {
  if (diagnostics_ == nullptr) return;
  if (rules_.cut_at_character_boundary && done.first_cut != LinesDone::kNowhere) {
    diagnostics_->Warn("line " + std::to_string(LineNumberAt(input_.File(), done.first_cut)) +
                       ": longer than " + std::to_string(rules_.longest_line) +
                       " bytes; such lines are cut to at most " +
                       std::to_string(rules_.longest_line) + " bytes where a character begins");
  }
  if (rules_.warn_of_disorder && done.first_disorder != LinesDone::kNowhere) {
    diagnostics_->Warn("line " +
                       std::to_string(LineNumberAt(input_.File(), done.first_disorder)) +
                       ": a cue starts before the one above it or ends before it starts; "
                       "the cues are written as they come");
  }
}

void Conversion::Finish() {
  input_.Close();
  output_.Close();
}
