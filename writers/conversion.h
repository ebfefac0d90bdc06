#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/short_string.h"
#include "input/cue_reader.h"
#include "input/microdvd.h"
#include "platform/diagnostics.h"
#include "platform/input_file.h"
#include "platform/refusal.h"
#include "platform/text_file_reader.h"
#include "platform/text_file_writer.h"
#include "writers/cue_chunks.h"

// Thrown instead of creating an output that is the input file itself, which
// would truncate the input before it is read.
class OutputIsInputRefusal : public Refusal {
 public:
  using Refusal::Refusal;
};

// Thrown for an input with a line that is no cue line, but the last, when the
// conversion tests its lines; nothing is left of its output.
class NotMicroDvdRefusal : public Refusal {
 public:
  using Refusal::Refusal;
};

// What a conversion may take for granted about its input.
enum class InputShape {
  // Tested already (the dialogue tests it before it asks the frame rate).
  kTested,
  // To be tested by the conversion: as it converts, where the output is a
  // file made under a temporary name, so that the input is read once; before
  // anything is written, where the output is written in place.
  kUntested,
};

// The output base name as typed with the writer's extension appended, cut to 255.
ShortString OutputFileName(const ShortString& output_base_name, std::string_view extension);

// The loop that every writer shares. Construction takes the open input, which
// must outlive the conversion and is read only through itself, then creates the
// output (refusing with an OutputIsInputRefusal when the output name is the
// input file itself); the writer then writes its header to Output(), hands each
// cue to ForEachCue, writes its footer and calls Finish. A large input is
// shared out among threads as chunking says; the input is read by the rules
// (its lines kept up to their longest line), and warnings about it go to
// diagnostics, where there is one. The output is written in output_encoding (an iconv
// name) when one is named, with no byte order mark but the encoding's own.
// Given an output_descriptor (standard output), the conversion writes to it in
// place instead of to the named file.
class Conversion {
 public:
  Conversion(const InputFile& input, const ShortString& output_base_name,
             std::string_view extension, InputShape shape = InputShape::kTested,
             const ChunkSettings& chunking = ChunkSettings::ForThisProcess(),
             const MicroDvdRules& rules = {}, std::string_view output_encoding = {},
             std::optional<int> output_descriptor = std::nullopt,
             Diagnostics* diagnostics = nullptr);

  TextFileWriter& Output() { return output_; }

  // Takes the input's first line for no cue (it declared the frame rate);
  // before the cues.
  void SkipFirstLine() { input_.ReadLineView(); }

  // Reads the input's cues through the reader that open makes, one record at
  // a time on this thread, instead of as MicroDVD lines; before the cues. The
  // conversion is then made with InputShape::kTested: it tests no MicroDVD lines.
  void ReadCuesWith(CueReaderEntry open, const ReaderSettings& settings) {
    reader_ = open(input_, settings);
  }

  // Calls write_cue(out, cue) once for every input line, in input order, the
  // last line included (cue.is_last), but the blank lines the rules skip; an
  // empty input gives one empty cue. Each
  // call writes the cue's lines to out, and must touch nothing else that other
  // calls touch: a large input is shared out among threads.
  template <typename WriteCue>
  void ForEachCue(WriteCue&& write_cue) {
    auto format = [&write_cue](TextBuffer& out, const Cue& cue, std::int64_t) {
      write_cue(out, cue);
    };
    FormatCues(CueFormatter(format), false);
  }
  // The same with write_cue(out, cue, number), the cues counted from 1.
  template <typename WriteCue>
  void ForEachNumberedCue(WriteCue&& write_cue) {
    FormatCues(CueFormatter(write_cue), true);
  }

  // Ends the reading of the input, then closes the output.
  void Finish();

 private:
  void FormatCues(CueFormatter format, bool numbered);
  // The same through reader_: the cues in input order, numbered from 1.
  void FormatRecords(CueFormatter format);
  // Where the output is written in place, its lines are tested before it is
  // truncated; else as they are converted.
  void TestShapeBeforeWritingInPlace();
  // The warnings the rules ask for, each naming the first line it is about.
  void WarnOf(const LinesDone& done);

  const ChunkSettings chunking_;
  const MicroDvdRules rules_;
  Diagnostics* const diagnostics_;
  LineTest line_test_;
  TextFileReader input_;
  TextFileWriter output_;
  std::unique_ptr<CueReader> reader_;
};
