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
StretchVerdict CheckLinesBeginningBefore(TextFileReader& file, std::uint64_t end) {
  StretchVerdict verdict = StretchVerdict::kAllCueLines;
  file.ForEachLineBefore(end, [&verdict](std::string_view line, std::uint64_t, bool is_last) {
    if (is_last) {
      verdict = StretchVerdict::kInputEnded;
    } else if (!IsCueLine(line)) {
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
  ShapeTestJob(const InputFile& input, const ChunkSettings& settings)
      : verdicts_(settings.SlotCount(), StretchVerdict::kAllCueLines) {
    for (unsigned worker = 0; worker < settings.workers; ++worker) {
      readers_.push_back(std::make_unique<TextFileReader>(input));
    }
  }

  RecordReader& ReaderOf(unsigned worker) override { return *readers_[worker]; }
  bool CountsFirst() const override { return false; }
  std::int64_t Count(unsigned, std::uint64_t) override { return 0; }
  void Work(unsigned worker, std::size_t slot, std::uint64_t end, std::int64_t) override {
    // Set before the test, which may throw.
    verdicts_[slot] = StretchVerdict::kAllCueLines;
    verdicts_[slot] = CheckLinesBeginningBefore(*readers_[worker], end);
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
  bool is_microdvd_ = true;
};

}  // namespace

bool IsMicroDvdFile(const InputFile& input, const ChunkSettings& chunking) {
  // A large file is tested in chunks side by side: the test reads the whole
  // file before the dialogue goes on.
  TextFileReader file(input);
  if (!chunking.WorthSharing(file.Offset(), file.FileSize())) {
    return CheckLinesBeginningBefore(file, UINT64_MAX) != StretchVerdict::kNonCueLine;
  }
  ShapeTestJob job(input, chunking);
  RunInChunks(job, file.Offset(), file.FileSize(), chunking);
  return job.IsMicroDvd();
}
