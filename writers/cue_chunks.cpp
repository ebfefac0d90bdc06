#include "writers/cue_chunks.h"

#include <memory>
#include <vector>

LinesDone FormatLines(TextFileReader& reader, std::uint64_t end, std::int64_t first_number,
                      LineTest test, TextBuffer& out, CueFormatter format) {
  MicroDvdCue parsed;
  LinesDone done;
  reader.ForEachLineBefore(end, [&](std::string_view line, std::uint64_t line_start, bool is_last) {
    // The line is a view into the reader's buffer, so the cue points into it too.
    ParseCue(line, parsed);
    // The last line may be a trailer such as "END".
    if (test == LineTest::kCueLines && !is_last && !parsed.is_cue_line) {
      done.met_non_cue_line = true;
      return false;
    }
    const std::size_t mark = out.Size();
    parsed.cue.is_last = is_last;
    format(out, parsed.cue, first_number + done.cues);
    if (out.Overflowed()) {
      out.Rollback(mark);
      done.out_of_room = true;
      done.resume_offset = line_start;
      return false;
    }
    ++done.cues;
    done.ended_input = is_last;
    return true;
  });
  return done;
}

namespace {

std::int64_t CountLines(TextFileReader& reader, std::uint64_t end) {
  std::int64_t lines = 0;
  reader.ForEachLineBefore(end, [&lines](std::string_view, std::uint64_t, bool) {
    ++lines;
    return true;
  });
  return lines;
}

// Each worker formats its chunk into a block of its own; the calling thread
// writes the blocks out in input order and formats what did not fit.
class ConversionJob final : public ChunkJob {
 public:
  ConversionJob(TextFileReader& input, bool numbered, LineTest test, const ChunkSettings& chunking,
                CueFormatter format, TextFileWriter& out)
      : own_reader_(input), numbered_(numbered), test_(test), format_(format), out_(out) {
    for (std::size_t slot = 0; slot < chunking.SlotCount(); ++slot) {
      blocks_.push_back(std::make_unique<TextBlock>(chunking.result_bytes));
    }
    done_.resize(chunking.SlotCount());
    // Room for the chunk and the end of its last line, kept from count to format.
    for (unsigned worker = 0; worker < chunking.workers; ++worker) {
      readers_.push_back(std::make_unique<TextFileReader>(
          input.File(), chunking.chunk_bytes + TextFileReader::kBufferBytes, input.LongestLine()));
    }
  }

  RecordReader& ReaderOf(unsigned worker) override { return *readers_[worker]; }
  bool CountsFirst() const override { return numbered_; }
  std::int64_t Count(unsigned worker, std::uint64_t end) override {
    return CountLines(*readers_[worker], end);
  }
  void Work(unsigned worker, std::size_t slot, std::uint64_t end,
            std::int64_t counted_before) override {
    blocks_[slot]->Clear();
    done_[slot] = LinesDone{};
    done_[slot] =
        FormatLines(*readers_[worker], end, counted_before + 1, test_, *blocks_[slot], format_);
  }
  bool Take(std::size_t slot, std::uint64_t end, std::int64_t counted_before) override {
    LinesDone done = done_[slot];
    if (!done.met_non_cue_line) out_.WriteBlock(blocks_[slot]->Text());
    if (done.out_of_room) {
      own_reader_.Restart(done.resume_offset, end);
      const LinesDone rest =
          FormatLines(own_reader_, end, counted_before + 1 + done.cues, test_, out_, format_);
      done.cues += rest.cues;
      done.ended_input = rest.ended_input;
      done.met_non_cue_line = rest.met_non_cue_line;
    }
    total_.cues += done.cues;
    total_.ended_input = done.ended_input;
    total_.met_non_cue_line = done.met_non_cue_line;
    return !done.ended_input && !done.met_non_cue_line;
  }

  const LinesDone& Total() const { return total_; }

 private:
  TextFileReader& own_reader_;
  const bool numbered_;
  const LineTest test_;
  const CueFormatter format_;
  TextFileWriter& out_;
  std::vector<std::unique_ptr<TextBlock>> blocks_;
  std::vector<LinesDone> done_;
  std::vector<std::unique_ptr<TextFileReader>> readers_;
  LinesDone total_;
};

}  // namespace

LinesDone FormatInChunks(TextFileReader& input, bool numbered, LineTest test,
                         const ChunkSettings& chunking, CueFormatter format, TextFileWriter& out) {
  ConversionJob job(input, numbered, test, chunking, format, out);
  RunInChunks(job, input.Offset(), input.FileSize(), chunking);
  return job.Total();
}
