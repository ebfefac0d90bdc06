#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/input_chunks.h"
#include "platform/input_file.h"
#include "platform/text_file_reader.h"
#include "support/temp_folder.h"

namespace {

// Counts the lines of each chunk, and notes which thread worked on it. The
// lone worker's first chunk waits until the calling thread has worked on one:
// a calling thread that only waits for the worker would leave it waiting.
class LineCountJob final : public ChunkJob {
 public:
  LineCountJob(const InputFile& input, const ChunkSettings& settings)
      : calling_thread_(settings.workers), results_(settings.SlotCount()) {
    for (unsigned worker = 0; worker <= settings.workers; ++worker) {
      readers_.push_back(std::make_unique<TextFileReader>(input));
    }
  }

  RecordReader& ReaderOf(unsigned worker) override { return *readers_[worker]; }
  bool CountsFirst() const override { return false; }
  std::int64_t Count(unsigned, std::uint64_t) override { return 0; }
  void Work(unsigned worker, std::size_t slot, std::uint64_t end, std::int64_t) override {
    if (worker != calling_thread_ && !worker_waited_) {
      worker_waited_ = true;
      std::unique_lock lock(mutex_);
      calling_thread_worked_.wait_for(lock, std::chrono::seconds(10),
                                      [&] { return calling_thread_chunks_ > 0; });
    }
    std::int64_t lines = 0;
    const std::uint64_t first_line = readers_[worker]->Offset();
    readers_[worker]->ForEachLineBefore(end, [&](std::string_view, std::uint64_t, bool) {
      ++lines;
      return true;
    });
    results_[slot] = {first_line, lines, worker == calling_thread_,
                      std::this_thread::get_id() == calling_thread_id_};
    if (worker == calling_thread_) {
      {
        std::lock_guard lock(mutex_);
        ++calling_thread_chunks_;
      }
      calling_thread_worked_.notify_all();
    }
  }
  bool Take(std::size_t slot, std::uint64_t, std::int64_t) override {
    taken_.push_back(results_[slot]);
    return true;
  }

  struct Result {
    std::uint64_t first_line = 0;
    std::int64_t lines = 0;
    bool numbered_as_calling_thread = false;
    bool on_calling_thread = false;
  };
  const std::vector<Result>& Taken() const { return taken_; }

 private:
  const unsigned calling_thread_;
  const std::thread::id calling_thread_id_ = std::this_thread::get_id();
  std::vector<std::unique_ptr<TextFileReader>> readers_;
  std::vector<Result> results_;
  std::vector<Result> taken_;
  bool worker_waited_ = false;  // the lone worker's alone
  std::mutex mutex_;
  std::condition_variable calling_thread_worked_;
  int calling_thread_chunks_ = 0;
};

}  // namespace

// Beside a lone worker, the calling thread works on chunks too, under the
// worker number after the workers', and every chunk is taken once, in order.
TEST(ChunkRun, TheCallingThreadWorksBesideALoneWorker) {
  TempFolder folder;
  std::string lines;
  for (int line = 0; line < 400; ++line) lines += "line " + std::to_string(line) + "\n";
  WriteFileBytes(folder.File("input"), lines);
  const InputFile input(folder.File("input"));
  const ChunkSettings settings{.chunk_bytes = 256, .workers = 1};
  LineCountJob job(input, settings);

  RunInChunks(job, 0, input.Size(), settings);

  std::int64_t lines_taken = 0;
  int calling_thread_chunks = 0;
  std::uint64_t next_line = 0;
  for (const LineCountJob::Result& result : job.Taken()) {
    // Each chunk's lines follow the last chunk's, whoever worked on it.
    EXPECT_EQ(result.first_line, next_line);
    next_line = result.first_line;
    for (std::int64_t line = 0; line < result.lines; ++line) {
      next_line = lines.find('\n', next_line) + 1;
    }
    lines_taken += result.lines;
    EXPECT_EQ(result.numbered_as_calling_thread, result.on_calling_thread);
    if (result.on_calling_thread) ++calling_thread_chunks;
  }
  EXPECT_EQ(lines_taken, 400);
  EXPECT_EQ(job.Taken().size(), (lines.size() + 255) / 256);
  EXPECT_GT(calling_thread_chunks, 0);
}
