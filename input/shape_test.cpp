#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "input/microdvd.h"
#include "platform/text_file_reader.h"

namespace {

// What the lines that begin in one stretch of the file show, the first that
// decides the answer: a line that is no cue line and is not the last, or the
// end of the input.
enum class StretchVerdict { kAllCueLines, kNonCueLine, kInputEnded };

// The lines that begin before end, from where the reader stands. The last line
// of the input is never examined: it may be a trailer such as "END".
StretchVerdict CheckLinesBeginningBefore(TextFileReader& file, std::uint64_t end,
                                         bool blank_lines_pass) {
  StretchVerdict verdict = StretchVerdict::kAllCueLines;
  file.ForEachLineBefore(end, [&](std::string_view line, std::uint64_t, bool is_last) {
    if (is_last) {
      verdict = StretchVerdict::kInputEnded;
    } else if (!IsCueLine(line) && !(blank_lines_pass && IsBlankLine(line))) {
      verdict = StretchVerdict::kNonCueLine;
    }
    return verdict == StretchVerdict::kAllCueLines;
  });
  return verdict;
}

// The chunks are tested side by side; their verdicts are taken in file order,
// as one reader would meet them.
class ShapeTestJob final : public ChunkJob {
 public:
  ShapeTestJob(const InputFile& input, const ChunkSettings& settings, const MicroDvdRules& rules)
      : verdicts_(settings.SlotCount(), StretchVerdict::kAllCueLines),
        blank_lines_pass_(rules.skip_blank_lines) {
    // One more for the calling thread, which works on chunks too.
    for (unsigned worker = 0; worker <= settings.workers; ++worker) {
      readers_.push_back(std::make_unique<TextFileReader>(input, TextFileReader::kBufferBytes,
                                                          rules.longest_line));
    }
  }

  RecordReader& ReaderOf(unsigned worker) override { return *readers_[worker]; }
  bool CountsFirst() const override { return false; }
  std::int64_t Count(unsigned, std::uint64_t) override { return 0; }
  void Work(unsigned worker, std::size_t slot, std::uint64_t end, std::int64_t) override {
    // Set before the test, which may throw.
    verdicts_[slot] = StretchVerdict::kAllCueLines;
    verdicts_[slot] = CheckLinesBeginningBefore(*readers_[worker], end, blank_lines_pass_);
  }
  bool Take(std::size_t slot, std::uint64_t, std::int64_t) override {
    if (verdicts_[slot] == StretchVerdict::kAllCueLines) return true;
    is_microdvd_ = verdicts_[slot] == StretchVerdict::kInputEnded;
    return false;
  }

  // True until a line that is no cue line is taken.
  bool IsMicroDvd() const { return is_microdvd_; }

 private:
  std::vector<std::unique_ptr<TextFileReader>> readers_;
  std::vector<StretchVerdict> verdicts_;
  const bool blank_lines_pass_;
  bool is_microdvd_ = true;
};

}  // namespace

bool IsMicroDvdFile(const InputFile& input, const ChunkSettings& chunking,
                    const MicroDvdRules& rules) {
  // A large file is tested in chunks side by side: the test reads the whole
  // file before the dialogue goes on.
  TextFileReader file(input, TextFileReader::kBufferBytes, rules.longest_line);
  if (!chunking.WorthSharing(file.Offset(), file.FileSize())) {
    return CheckLinesBeginningBefore(file, UINT64_MAX, rules.skip_blank_lines) !=
           StretchVerdict::kNonCueLine;
  }
  ShapeTestJob job(input, chunking, rules);
  RunInChunks(job, file.Offset(), file.FileSize(), chunking);
  return job.IsMicroDvd();
}
