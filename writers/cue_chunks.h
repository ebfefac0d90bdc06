#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "input/microdvd.h"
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

// How the cues of a large input are shared out among threads: each takes
// the lines that begin in one stretch of chunk_bytes and writes them to a
// block of its own; the blocks go to the output in input order.
struct CueChunking {
  std::size_t chunk_bytes = 1 << 16;
  std::size_t block_bytes = 1 << 18;
  // No workers: the calling thread does it all.
  unsigned workers = 0;

  // What conversions use: the threads this machine has, unless a test says otherwise.
  static CueChunking InForce();
};

// For tests: conversions use this chunking while the object lives, so that
// every writer meets chunk bounds everywhere in a small input.
class ScopedCueChunking {
 public:
  explicit ScopedCueChunking(const CueChunking& chunking);
  ~ScopedCueChunking();
  ScopedCueChunking(const ScopedCueChunking&) = delete;
  ScopedCueChunking& operator=(const ScopedCueChunking&) = delete;
};

// What one run over the lines gave.
struct LinesDone {
  std::int64_t cues = 0;
  // The last line of the input was among them.
  bool ended_input = false;
  // out had no room for the cue of the line that begins here; it and what
  // follows are still to do.
  bool out_of_room = false;
  std::uint64_t resume_offset = 0;
};

// Formats the lines that begin before end, from where the reader stands, the
// first numbered first_number. Stops after the last line of the input, or
// before a cue that out has no room for.
LinesDone FormatLines(TextFileReader& reader, std::uint64_t end, std::int64_t first_number,
                      TextBuffer& out, CueFormatter format);

// Formats every line of the input, from where the reader stands, in chunks
// side by side, and writes the chunks' texts to out in input order. With
// numbered, each chunk's lines are first counted, so that every cue gets its
// number. The reader serves the calling thread; each worker has a reader of
// its own on the reader's open file.
void FormatInChunks(TextFileReader& input, bool numbered, const CueChunking& chunking,
                    CueFormatter format, TextFileWriter& out);
