#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pipeline/cue_reader.h"
#include "pipeline/reading_rules.h"
#include "platform/input_file.h"
#include "platform/text_file_reader.h"
#include "platform/text_file_writer.h"
#include "pipeline/cue_stage.h"

// What a conversion may take for granted about its input.
enum class InputShape {
  // Tested already (the dialogue tests it before it asks the frame rate).
  kTested,
  // To be tested by the conversion: as it converts, where the output is a
  // file made under a temporary name, so that the input is read once; before
  // anything is written, where the output is written in place.
  kUntested,
};

// The one loop from a reader through the stages to a writer: the reader yields
// the cues, each stage gives them on as its option asks, the writer writes them
// to Output(), the sink. Construction takes the open input, which must outlive
// the conversion and is read only through itself, then creates the output
// (refusing when the output name is the input file itself, which creating it
// would truncate before it is read, unless it replaces the input: the output,
// written apart and renamed over that name at the end, then replaces the
// input). The input is read as reading says: its lines kept up to the MicroDVD
// rules' longest line, warnings to its diagnostics, and where it tests the
// input's shape and the output is written in place, the whole input is tested
// before the output is touched (but a stream, which is tested as it is read).
// The output is written in output_encoding (an iconv name) when one is named,
// with no byte order mark but the encoding's own; else it keeps the input's
// byte order mark, unless the output has an encoding of its own
// (own_encoding). Given an output_descriptor (standard output), the
// conversion writes to it in place instead of to the named file.
//
// The writer writes its header to Output(), hands each cue to ForEachCue or
// ForEachNumberedCue, writes its footer and calls Finish.
class Conversion {
 public:
  Conversion(const InputFile& input, std::string_view output_base_name,
             std::string_view extension, const ReaderSettings& reading = {},
             std::string_view output_encoding = {},
             std::optional<int> output_descriptor = std::nullopt, bool own_encoding = false,
             TextFileWriter::Replacing replacing = TextFileWriter::Replacing::kAnotherFile);

  TextFileWriter& Output() { return output_; }
  // What messages call the input.
  const std::string& InputName() const { return input_.File().Name(); }

  // Takes the input's first line for no cue (it declared the frame rate);
  // before the cues.
  void SkipFirstLine() { input_.ReadLineView(); }

  // Reads the input's cues through the reader that open makes; before any
  // stage is added and any cue is asked for.
  void ReadCuesWith(CueReaderEntry open) { reader_ = open(input_, reading_); }
  // The same with the cues that reader gives, from anywhere.
  void ReadCuesFrom(std::unique_ptr<CueReader> reader) { reader_ = std::move(reader); }

  // Adds a stage after the reader and the stages added before it:
  // Stage(source, arguments...), source the step before.
  template <typename Stage, typename... Arguments>
  void AddStage(Arguments&&... arguments) {
    // The reader's cues are counted before the first stage, which may drop them.
    if (stages_.empty()) AddCountingStage();
    stages_.push_back(std::make_unique<Stage>(Cues(), std::forward<Arguments>(arguments)...));
  }

  // Calls write_cue(out, cue) for every cue, in input order, the last marked
  // (cue.is_last).
  template <typename WriteCue>
  void ForEachCue(WriteCue&& write_cue) {
    CueReader& cues = Cues();
    std::int64_t written = 0;
    while (const Cue* cue = cues.Next()) {
      write_cue(output_, *cue);
      ++written;
    }
    cues_written_ += written;
  }
  // The same with write_cue(out, cue, number), the cues counted from 1.
  template <typename WriteCue>
  void ForEachNumberedCue(WriteCue&& write_cue) {
    CueReader& cues = Cues();
    std::int64_t number = 0;
    while (const Cue* cue = cues.Next()) write_cue(output_, *cue, ++number);
    cues_written_ += number;
  }

  // How many cues the reader gave, once the writer has taken them all.
  std::int64_t CuesRead() const { return stages_.empty() ? cues_written_ : cues_read_; }

  // Ends the reading of the input, then closes the output.
  void Finish();

 private:
  // The last stage, or the reader where no stage was added.
  CueReader& Cues();
  // Where the output is written in place, its lines are tested before it is
  // truncated; else as they are read.
  void TestShapeBeforeWritingInPlace();

  // A stage that counts the reader's cues into cues_read_ as they pass. Out
  // of line, so that the writers' loops are not built to expect it at every
  // step.
  void AddCountingStage();

  ReaderSettings reading_;
  TextFileReader input_;
  TextFileWriter output_;
  std::unique_ptr<CueReader> reader_;
  std::vector<std::unique_ptr<CueStage>> stages_;
  std::int64_t cues_read_ = 0;
  // Where no stage was added, the writer's cues are the reader's.
  std::int64_t cues_written_ = 0;
};
