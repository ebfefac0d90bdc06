#include "writers/cue_chunks.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool StartsBefore(CueTime time, CueTime other) {
  if (time.IsFrame() != other.IsFrame()) return false;
  return time.IsFrame() ? time.FrameNumber() < other.FrameNumber()
                        : time.MillisecondCount() < other.MillisecondCount();
}

// Takes note of a cue just written from the line at line_start.
void NoteCueWritten(LinesDone& done, const Cue& cue, std::uint64_t line_start, bool was_cut) {
  if (done.cues == 0) {
    done.first_cue_offset = line_start;
    done.first_start = cue.start;
  } else if (done.first_disorder == LinesDone::kNowhere && StartsBefore(cue.start, done.last_start)) {
    done.first_disorder = line_start;
  }
  if (done.first_disorder == LinesDone::kNowhere && StartsBefore(cue.end, cue.start)) {
    done.first_disorder = line_start;
  }
  if (was_cut && done.first_cut == LinesDone::kNowhere) done.first_cut = line_start;
  done.last_start = cue.start;
  ++done.cues;
}

}  // namespace

void AppendRun(LinesDone& run, const LinesDone& next) {
  if (run.first_disorder == LinesDone::kNowhere && run.cues > 0 && next.cues > 0 &&
      StartsBefore(next.first_start, run.last_start)) {
    run.first_disorder = next.first_cue_offset;
  }
  if (run.first_disorder == LinesDone::kNowhere) run.first_disorder = next.first_disorder;
  if (run.first_cut == LinesDone::kNowhere) run.first_cut = next.first_cut;
  if (run.cues == 0) {
    run.first_cue_offset = next.first_cue_offset;
    run.first_start = next.first_start;
  }
  if (next.cues > 0) run.last_start = next.last_start;
  run.cues += next.cues;
  run.ended_input = next.ended_input;
  run.met_non_cue_line = next.met_non_cue_line;
  run.out_of_room = next.out_of_room;
  run.resume_offset = next.resume_offset;
}

LinesDone FormatLines(TextFileReader& reader, std::uint64_t end, std::int64_t first_number,
                      LineTest test, const MicroDvdRules& rules, TextBuffer& out,
                      CueFormatter format) {
  MicroDvdCue parsed;
  LinesDone done;
  // Formats the cue parsed; false when out has no room for it.
  const auto write_parsed = [&](std::uint64_t line_start, bool is_last, bool was_cut) {
    const std::size_t mark = out.Size();
    parsed.cue.is_last = is_last;
    format(out, parsed.cue, first_number + done.cues);
    if (out.Overflowed()) {
      out.Rollback(mark);
      done.out_of_room = true;
      done.resume_offset = line_start;
      return false;
    }
    // The order and the cuts matter only to the warnings that tell of them.
    if (rules.warn_of_disorder || was_cut) {
      NoteCueWritten(done, parsed.cue, line_start, was_cut);
    } else {
      ++done.cues;
    }
    return true;
  };
  // Where blank lines are skipped, a cue waits for the next line that is not
  // blank, which tells whether the cue is the last; its line is copied, as a
  // line read lasts only until the next.
  std::string held_line;
  std::uint64_t held_start = 0;
  bool held_cut = false;
  bool holding = false;
  const auto write_held = [&](bool is_last) {
    holding = false;
    ParseCue(held_line, parsed, rules);
    return write_parsed(held_start, is_last, held_cut);
  };
  // Where every line is a cue: the line, a view into the reader's buffer,
  // which the cue points into too, formatted; false where the run stops.
  const auto convert_line = [&](std::string_view line, std::uint64_t line_start, bool is_last) {
    bool was_cut = false;
    if (rules.cut_at_character_boundary && line.size() > rules.longest_line) {
      line = CutAtCharacterBoundary(line, rules.longest_line);
      was_cut = true;
    }
    ParseCue(line, parsed, rules);
    // The last line may be a trailer such as "END".
    if (test == LineTest::kCueLines && !is_last && !parsed.is_cue_line) {
      done.met_non_cue_line = true;
      return false;
    }
    if (!write_parsed(line_start, is_last, was_cut)) return false;
    done.ended_input = is_last;
    return !is_last;
  };
  if (!rules.skip_blank_lines) {
    const std::size_t longest_line = reader.LongestLine();
    while (reader.Offset() < end) {
      // The lines that lie whole in the buffer with the byte after their end,
      // which is no Ctrl-Z: none of them is the last, and they are taken
      // straight from the buffer, as nearly every line is.
      const std::string_view buffered = reader.Buffered();
      const char* const first = buffered.data();
      const char* const stop = first + buffered.size();
      const std::uint64_t first_offset = reader.Offset();
      const char* at = first;
      bool going_on = true;
      while (going_on && first_offset + static_cast<std::uint64_t>(at - first) < end) {
        const char* const cursor = TextFileReader::FindLineStop(at, stop);
        if (stop - cursor < 3 || *cursor == TextFileReader::kEndOfFileMark) break;
        const char* const next = cursor + (cursor[0] == '\r' && cursor[1] == '\n' ? 2 : 1);
        if (*next == TextFileReader::kEndOfFileMark) break;
        const std::string_view line(
            at, std::min(static_cast<std::size_t>(cursor - at), longest_line));
        going_on = convert_line(line, first_offset + static_cast<std::uint64_t>(at - first), false);
        at = next;
      }
      reader.Pass(static_cast<std::size_t>(at - first));
      if (!going_on || reader.Offset() >= end) break;
      // A line that runs past the buffer, or that a Ctrl-Z may follow.
      const std::uint64_t line_start = reader.Offset();
      const std::string_view line = reader.ReadLineView();
      if (!convert_line(line, line_start, reader.AtEnd())) break;
    }
    return done;
  }
  reader.ForEachLineBefore(end, [&](std::string_view line, std::uint64_t line_start, bool is_last) {
    bool was_cut = false;
    if (rules.cut_at_character_boundary && line.size() > rules.longest_line) {
      line = CutAtCharacterBoundary(line, rules.longest_line);
      was_cut = true;
    }
    if (IsBlankLine(line)) {
      if (is_last) {
        if (holding && !write_held(true)) return false;
        done.ended_input = true;
      }
      return true;
    }
    if (test == LineTest::kCueLines && !is_last && !IsCueLine(line)) {
      done.met_non_cue_line = true;
      return false;
    }
    if (holding && !write_held(false)) return false;
    if (is_last) {
      ParseCue(line, parsed, rules);
      if (!write_parsed(line_start, true, was_cut)) return false;
      done.ended_input = true;
      return true;
    }
    held_line.assign(line);
    held_start = line_start;
    held_cut = was_cut;
    holding = true;
    return true;
  });
  // The run stopped where its stretch ends. The held cue is the last where
  // only blank lines follow, which may fill the chunks after this one: read on
  // to the first line that is not blank.
  if (holding && !done.out_of_room && !done.met_non_cue_line) {
    bool only_blank_lines_follow = true;
    reader.ForEachLineBefore(UINT64_MAX, [&](std::string_view line, std::uint64_t, bool) {
      only_blank_lines_follow = IsBlankLine(line);
      return only_blank_lines_follow;
    });
    if (write_held(only_blank_lines_follow) && only_blank_lines_follow) done.ended_input = true;
  }
  return done;
}

namespace {

// The lines that become cues: all, or those not blank where the rules skip them.
std::int64_t CountCues(TextFileReader& reader, std::uint64_t end, const MicroDvdRules& rules) {
  std::int64_t cues = 0;
  reader.ForEachLineBefore(end, [&](std::string_view line, std::uint64_t, bool) {
    if (!rules.skip_blank_lines || !IsBlankLine(line)) ++cues;
    return true;
  });
  return cues;
}

// Each worker formats its chunk into a block of its own; the calling thread
// writes the blocks out in input order and formats what did not fit.
class ConversionJob final : public ChunkJob {
 public:
  ConversionJob(TextFileReader& input, bool numbered, LineTest test, const MicroDvdRules& rules,
                const ChunkSettings& chunking, CueFormatter format, TextFileWriter& out)
      : own_reader_(input),
        numbered_(numbered),
        test_(test),
        rules_(rules),
        format_(format),
        out_(out),
        chunk_bytes_(chunking.chunk_bytes) {
    for (std::size_t slot = 0; slot < chunking.SlotCount(); ++slot) {
      blocks_.push_back(std::make_unique<TextBlock>(chunking.result_bytes));
    }
    done_.resize(chunking.SlotCount());
    taken_texts_.reserve(chunking.SlotCount());
    readers_.resize(chunking.workers + 1);
  }

  // Made on the worker's thread, which spares the calling thread a read of
  // the first bytes for each before any chunk can start.
  RecordReader& ReaderOf(unsigned worker) override {
    if (!readers_[worker]) {
      // Room for the chunk and the end of its last line, kept from count to format.
      readers_[worker] = std::make_unique<TextFileReader>(
          own_reader_.File(), chunk_bytes_ + TextFileReader::kBufferBytes,
          own_reader_.LongestLine());
    }
    return *readers_[worker];
  }
  bool CountsFirst() const override { return numbered_; }
  std::int64_t Count(unsigned worker, std::uint64_t end) override {
    return CountCues(*readers_[worker], end, rules_);
  }
  void Work(unsigned worker, std::size_t slot, std::uint64_t end,
            std::int64_t counted_before) override {
    blocks_[slot]->Clear();
    done_[slot] = LinesDone{};
    done_[slot] = FormatLines(*readers_[worker], end, counted_before + 1, test_, rules_,
                              *blocks_[slot], format_);
  }
  bool Take(std::size_t slot, std::uint64_t end, std::int64_t counted_before) override {
    LinesDone done = done_[slot];
    if (!done.met_non_cue_line) taken_texts_.push_back(blocks_[slot]->Text());
    if (done.out_of_room) {
      // What did not fit follows the texts taken, through the writer's buffer.
      FinishTaking();
      own_reader_.Restart(done.resume_offset, end);
      AppendRun(done, FormatLines(own_reader_, end, counted_before + 1 + done.cues, test_, rules_,
                                  out_, format_));
    }
    AppendRun(total_, done);
    return !done.ended_input && !done.met_non_cue_line;
  }
  bool HoldsTakenResults() const override { return !taken_texts_.empty(); }
  void FinishTaking() override {
    out_.WriteBlocks(taken_texts_);
    taken_texts_.clear();
  }

  const LinesDone& Total() const { return total_; }

 private:
  TextFileReader& own_reader_;
  const bool numbered_;
  const LineTest test_;
  const MicroDvdRules rules_;
  const CueFormatter format_;
  TextFileWriter& out_;
  const std::size_t chunk_bytes_;
  std::vector<std::unique_ptr<TextBlock>> blocks_;
  // The texts taken and not yet written, in input order.
  std::vector<std::string_view> taken_texts_;
  std::vector<LinesDone> done_;
  std::vector<std::unique_ptr<TextFileReader>> readers_;
  LinesDone total_;
};

// Chunks small enough for their texts to fit their room, by a quarter to
// spare, as the lines in the first sixteenth of a chunk tell: a text that
// does not fit is formatted on by the calling thread alone, while the workers
// wait. The reader is left where it stood.
std::size_t ChunkBytesForRoom(TextFileReader& input, LineTest test, const MicroDvdRules& rules,
                              const ChunkSettings& chunking, CueFormatter format) {
  const std::uint64_t sample_bytes = std::max<std::uint64_t>(chunking.chunk_bytes / 16, 1);
  const std::uint64_t start = input.Offset();
  TextBlock sample(chunking.result_bytes);
  const LinesDone done = FormatLines(input, start + sample_bytes, 1, test, rules, sample, format);
  const std::uint64_t read = (done.out_of_room ? done.resume_offset : input.Offset()) - start;
  input.Restart(start, UINT64_MAX);
  if (read == 0 || sample.Size() == 0) return chunking.chunk_bytes;
  const std::uint64_t fitting = std::uint64_t{chunking.result_bytes} / 4 * 3 * read / sample.Size();
  return static_cast<std::size_t>(
      std::clamp<std::uint64_t>(fitting, sample_bytes, chunking.chunk_bytes));
}

}  // namespace

LinesDone FormatInChunks(TextFileReader& input, bool numbered, LineTest test,
                         const MicroDvdRules& rules, const ChunkSettings& chunking,
                         CueFormatter format, TextFileWriter& out) {
  ChunkSettings sized = chunking;
  sized.chunk_bytes = ChunkBytesForRoom(input, test, rules, chunking, format);
  ConversionJob job(input, numbered, test, rules, sized, format, out);
  RunInChunks(job, input.Offset(), input.FileSize(), sized);
  return job.Total();
}
