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

// The output base name as typed with the writer's extension appended, cut to 255.
ShortString OutputFileName(const ShortString& output_base_name, std::string_view extension);

// The loop that every writer shares. Construction takes the open input, which
// must outlive the conversion and is read only through itself, then creates the
// output (refusing with an OutputIsInputRefusal when the output name is the
// input file itself); the writer then writes its header to Output(), hands each
// cue to ForEachCue, writes its footer and calls Finish.
class Conversion {
 public:
  Conversion(const InputFile& input, const ShortString& output_base_name,
             std::string_view extension);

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

  TextFileReader input_;
  TextFileWriter output_;
  CueChunking chunking_ = CueChunking::InForce();
};
