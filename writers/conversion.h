#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/short_string.h"
#include "input/microdvd.h"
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
// shared out among threads as chunking says; input lines are kept up to
// longest_line bytes.
class Conversion {
 public:
  Conversion(const InputFile& input, const ShortString& output_base_name,
             std::string_view extension, InputShape shape = InputShape::kTested,
             const ChunkSettings& chunking = ChunkSettings::ForThisProcess(),
             std::size_t longest_line = TextFileReader::kDialogueLineBytes);

  TextFileWriter& Output() { return output_; }

  // Calls write_cue(out, cue) once for every input line, in input order, the
  // last line included (cue.is_last); an empty input gives one empty cue. Each
  // call writes the cue's lines to out, and must touch nothing else that other
  // calls touch: a large input is shared out among threads.
  template <typename WriteCue>
  void ForEachCue(WriteCue&& write_cue) {
    auto format = [&write_cue](TextBuffer& out, const Cue& cue, std::int64_t) {
      write_cue(out, cue);
    };
    FormatCues(CueFormatter(format), false);
  }
  // The same with write_cue(out, cue, number), the input lines counted from 1.
  template <typename WriteCue>
  void ForEachNumberedCue(WriteCue&& write_cue) {
    FormatCues(CueFormatter(write_cue), true);
  }

  // Ends the reading of the input, then closes the output.
  void Finish();

 private:
  void FormatCues(CueFormatter format, bool numbered);
  // Where the output is written in place, its lines are tested before it is
  // truncated; else as they are converted.
  void TestShapeBeforeWritingInPlace();

  const ChunkSettings chunking_;
  LineTest line_test_;
  TextFileReader input_;
  TextFileWriter output_;
};
