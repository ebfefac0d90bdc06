#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "input/microdvd.h"
#include "platform/input_chunks.h"
#include "platform/text_buffer.h"
#include "platform/text_file_reader.h"
#include "platform/text_file_writer.h"

// A reference to the writer's function for one cue: it writes the cue's lines
// to out; number counts the input lines from 1.
class CueFormatter {
 public:
  template <typename Format>
  requires(!std::same_as<std::remove_cvref_t<Format>, CueFormatter>) explicit CueFormatter(
      Format& format)
      : format_(&format),
        call_([](void* erased, TextBuffer& out, const Cue& cue, std::int64_t number) {
          (*static_cast<Format*>(erased))(out, cue, number);
        }) {}
  void operator()(TextBuffer& out, const Cue& cue, std::int64_t number) const {
    call_(format_, out, cue, number);
  }

 private:
  void* format_;
  void (*call_)(void*, TextBuffer&, const Cue&, std::int64_t);
};

// Whether the lines are tested as they are converted: every line but the
// last must be a cue line.
enum class LineTest { kNone, kCueLines };

// What one run over the lines gave.
struct LinesDone {
  std::int64_t cues = 0;
  // The last line of the input was among them.
  bool ended_input = false;
  // A line that is no cue line, and not the last, stopped the run (LineTest::kCueLines).
  bool met_non_cue_line = false;
  // out had no room for the cue of the line that begins here; it and what
  // follows are still to do.
  bool out_of_room = false;
  std::uint64_t resume_offset = 0;

  // Where no line was found.
  static constexpr std::uint64_t kNowhere = UINT64_MAX;
  // Under the rules that say them: where the first line lies whose cue starts
  // before the one written above it or ends before it starts, and the first
  // line cut short.
  std::uint64_t first_disorder = kNowhere;
  std::uint64_t first_cut = kNowhere;
  // The first and the last cue written, to test the order where two runs meet.
  std::uint64_t first_cue_offset = kNowhere;
  CueTime first_start = CueTime::Frame(0);
  CueTime last_start = CueTime::Frame(0);
};

// The run next, which follows run where the input goes on, added to it.
void AppendRun(LinesDone& run, const LinesDone& next);

// Formats the lines that begin before end, from where the reader stands, by
// the rules, the first cue numbered first_number. Stops after the last line of
// the input, at a line that fails the test, or before a cue that out has no
// room for.
LinesDone FormatLines(TextFileReader& reader, std::uint64_t end, std::int64_t first_number,
                      LineTest test, const MicroDvdRules& rules, TextBuffer& out,
                      CueFormatter format);

// Formats every line of the input, from where the reader stands, in chunks
// side by side (chunking.workers of at least 1), and writes the chunks' texts
// to out in input order. With numbered, each worker counts its chunk's cues
// before it formats them, from the bytes it read once. The reader serves the
// calling thread; each worker has a reader of its own on the reader's open file.
LinesDone FormatInChunks(TextFileReader& input, bool numbered, LineTest test,
                         const MicroDvdRules& rules, const ChunkSettings& chunking,
                         CueFormatter format, TextFileWriter& out);
