#pragma once

#include <cstddef>
#include <string_view>

#include "common/short_string.h"
#include "input/microdvd.h"
#include "platform/refusal.h"
#include "platform/text_file_reader.h"
#include "platform/text_file_writer.h"

// Thrown instead of creating an output that is the input file itself, which
// would truncate the input before it is read.
class OutputIsInputRefusal : public Refusal {
 public:
  using Refusal::Refusal;
};

// The output base name as typed with the writer's extension appended, cut to 255.
ShortString OutputFileName(const ShortString& output_base_name, std::string_view extension);

// The loop that every writer shares. Construction opens the input, then creates
// the output (refusing with an OutputIsInputRefusal when the output name is the
// input file itself); the writer then writes its header to Output(), hands each
// cue to ForEachCue, writes its footer and calls Finish.
class Conversion {
 public:
  Conversion(const ShortString& input_file_name, const ShortString& output_base_name,
             std::string_view extension);

  TextFileWriter& Output() { return output_; }

  // Calls write_cue(Cue&, bool is_last) once for every input line, in order,
  // the last line included; an empty input gives one empty cue.
  template <typename WriteCue>
  void ForEachCue(WriteCue&& write_cue) {
    // The line is a view into the reader's buffer, so the cue points into it too.
    ShortString spill;
    std::string_view line = input_.ReadLineView(spill);
    Cue cue;
    while (!input_.AtEnd()) {
      ParseCue(line, cue);
      write_cue(cue, false);
      line = input_.ReadLineView(spill);
    }
    ParseCue(line, cue);
    write_cue(cue, true);
  }

  // Closes the input, then the output.
  void Finish();

 private:
  TextFileReader input_;
  TextFileWriter output_;
};
