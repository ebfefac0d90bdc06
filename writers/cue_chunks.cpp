#include "writers/cue_chunks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

CueChunking ForThisMachine() {
  CueChunking chunking;
  // The calling thread writes the blocks out; a few workers are enough to keep it busy.
  const unsigned hardware_threads = std::thread::hardware_concurrency();
  chunking.workers = hardware_threads > 1 ? std::min(hardware_threads - 1, 4u) : 0;
  return chunking;
}

std::optional<CueChunking>& ChunkingSetByTest() {
  static std::optional<CueChunking> chunking;
  return chunking;
}

}  // namespace

CueChunking CueChunking::InForce() { return ChunkingSetByTest().value_or(ForThisMachine()); }

ScopedCueChunking::ScopedCueChunking(const CueChunking& chunking) {
  ChunkingSetByTest() = chunking;
}

ScopedCueChunking::~ScopedCueChunking() { ChunkingSetByTest().reset(); }

LinesDone FormatLines(TextFileReader& reader, std::uint64_t end, std::int64_t first_number,
                      TextBuffer& out, CueFormatter format) {
  Cue cue;
  LinesDone done;
  reader.ForEachLineBefore(end, [&](std::string_view line, std::uint64_t line_start, bool is_last) {
    const std::size_t mark = out.Size();
    // The line is a view into the reader's buffer, so the cue points into it too.
    ParseCue(line, cue);
    cue.is_last = is_last;
    format(out, cue, first_number + done.cues);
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

constexpr std::uint64_t kNoEnd = UINT64_MAX;
// Numbered cues are counted this many chunks ahead of their formatting.
constexpr std::size_t kChunksCountedAhead = 256;
constexpr int kSpinsBeforeSleeping = 200;

struct LinesCounted {
  std::int64_t lines = 0;
  bool ended_input = false;
};

LinesCounted CountLines(TextFileReader& reader, std::uint64_t end) {
  LinesCounted counted;
  reader.ForEachLineBefore(end, [&counted](std::string_view, std::uint64_t, bool is_last) {
    ++counted.lines;
    counted.ended_input = is_last;
    return true;
  });
  return counted;
}

// Chunk k holds the lines that begin in [Begin(k), End(k)); the last one runs
// to the end of the input.
class ChunkPlan {
 public:
  ChunkPlan(std::uint64_t data_start, std::uint64_t file_size, std::size_t chunk_bytes)
      : data_start_(data_start),
        chunk_bytes_(chunk_bytes),
        count_(std::max<std::uint64_t>(
            1, ((file_size > data_start ? file_size - data_start : 0) + chunk_bytes - 1) /
                   chunk_bytes)) {}

  std::uint64_t Count() const { return count_; }
  std::uint64_t Begin(std::uint64_t chunk) const { return data_start_ + chunk * chunk_bytes_; }
  std::uint64_t End(std::uint64_t chunk) const {
    return chunk + 1 == count_ ? kNoEnd : Begin(chunk + 1);
  }

  // Puts the reader where the first line that begins in the chunk begins;
  // false when the input ends before.
  bool PlaceReader(TextFileReader& reader, std::uint64_t chunk) const {
    if (chunk == 0) {
      reader.Restart(data_start_, End(chunk));
      return true;
    }
    return reader.RestartAtLineFrom(Begin(chunk), End(chunk));
  }

 private:
  std::uint64_t data_start_;
  std::uint64_t chunk_bytes_;
  std::uint64_t count_;
};

// Worker threads that count or format chunks, each into a block of its own;
// the calling thread takes the blocks in input order and writes them out.
class ChunkWorkers {
 public:
  ChunkWorkers(TextFileReader& input, bool numbered, const CueChunking& chunking,
               CueFormatter format, TextFileWriter& out)
      : out_(out),
        format_(format),
        numbered_(numbered),
        own_reader_(input),
        plan_(input.Offset(), input.FileSize(), chunking.chunk_bytes) {
    for (unsigned worker = 0; worker < 2 * chunking.workers; ++worker) {
      slots_.push_back(std::make_unique<Slot>(chunking.block_bytes));
    }
    if (numbered_) counts_.resize(kChunksCountedAhead);
    for (unsigned worker = 0; worker < chunking.workers; ++worker) {
      readers_.push_back(std::make_unique<TextFileReader>(input.File()));
    }
    // Reserved first: a vector that grew by throwing would leave running threads unjoined.
    threads_.reserve(chunking.workers);
    for (unsigned worker = 0; worker < chunking.workers; ++worker) {
      try {
        threads_.emplace_back([this, worker] { DoJobs(*readers_[worker]); });
      } catch (const std::system_error&) {
        break;  // as many workers as there are threads to be had
      }
    }
  }

  ~ChunkWorkers() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  ChunkWorkers(const ChunkWorkers&) = delete;
  ChunkWorkers& operator=(const ChunkWorkers&) = delete;

  void Run() {
    if (threads_.empty()) {
      plan_.PlaceReader(own_reader_, 0);
      FormatLines(own_reader_, kNoEnd, 1, out_, format_);
      return;
    }
    std::int64_t next_number = 1;
    for (std::uint64_t first = 0; first < plan_.Count();) {
      std::uint64_t last =
          numbered_ ? std::min(plan_.Count(), first + kChunksCountedAhead) : plan_.Count();
      // Where the lines could not be counted, the rest goes on this thread alone.
      bool rest_here = false;
      if (numbered_) {
        StartJobs(Job::kCount, first, last);
        WaitForCounts(last - first);
        std::int64_t number = next_number;
        for (std::uint64_t chunk = first; chunk < last; ++chunk) {
          CountSlot& counted = counts_[chunk - first];
          counted.first_number = number;
          if (counted.failure) {
            last = chunk;
            rest_here = true;
            break;
          }
          number += counted.counted.lines;
          if (counted.counted.ended_input) {
            last = chunk + 1;
            break;
          }
        }
      }
      StartJobs(Job::kFormat, first, last);
      for (std::uint64_t chunk = first; chunk < last; ++chunk) {
        const std::int64_t first_number = numbered_ ? counts_[chunk - first].first_number : 0;
        const LinesDone done = TakeBlock(chunk, first_number);
        next_number = first_number + done.cues;
        if (done.ended_input) return;
      }
      if (rest_here) {
        if (plan_.PlaceReader(own_reader_, last)) {
          FormatLines(own_reader_, kNoEnd, next_number, out_, format_);
        }
        return;
      }
      first = last;
    }
  }

 private:
  enum class Job { kNone, kCount, kFormat };

  struct Slot {
    explicit Slot(std::size_t block_bytes) : block(block_bytes) {}
    TextBlock block;
    LinesDone done;
    std::exception_ptr failure;
    // Read by the calling thread without the lock while it waits a moment.
    std::atomic<std::uint64_t> finished_chunk{kNoEnd};
  };
  struct CountSlot {
    LinesCounted counted;
    std::exception_ptr failure;
    std::int64_t first_number = 0;
  };

  void StartJobs(Job job, std::uint64_t first, std::uint64_t last) {
    {
      std::lock_guard lock(mutex_);
      job_ = job;
      jobs_first_ = first;
      next_job_ = first;
      jobs_end_ = last;
      jobs_finished_ = 0;
    }
    work_changed_.notify_all();
  }

  void WaitForCounts(std::uint64_t count) {
    std::unique_lock lock(mutex_);
    ++sleepers_;
    job_done_.wait(lock, [&] { return jobs_finished_ == count; });
    --sleepers_;
  }

  // Writes out the chunk's block, then whatever of the chunk did not fit in it.
  LinesDone TakeBlock(std::uint64_t chunk, std::int64_t first_number) {
    Slot& slot = *slots_[chunk % slots_.size()];
    // A block is mostly ready or nearly so: a short spin saves waking up, which
    // takes longer than formatting a chunk on some machines.
    for (int spin = 0; spin < kSpinsBeforeSleeping && slot.finished_chunk.load() != chunk; ++spin) {
      std::this_thread::yield();
    }
    if (slot.finished_chunk.load() != chunk) {
      std::unique_lock lock(mutex_);
      ++sleepers_;
      job_done_.wait(lock, [&] { return slot.finished_chunk.load() == chunk; });
      --sleepers_;
    }
    out_.WriteBlock(slot.block.Text());
    if (slot.failure) std::rethrow_exception(slot.failure);
    LinesDone done = slot.done;
    bool worker_waits;
    {
      std::lock_guard lock(mutex_);
      blocks_taken_ = chunk + 1;
      worker_waits = idle_workers_ > 0;
    }
    // One block more is free: one worker can take it.
    if (worker_waits) work_changed_.notify_one();
    if (done.out_of_room) {
      own_reader_.Restart(done.resume_offset, plan_.End(chunk));
      const LinesDone rest =
          FormatLines(own_reader_, plan_.End(chunk), first_number + done.cues, out_, format_);
      done.cues += rest.cues;
      done.ended_input = rest.ended_input;
    }
    return done;
  }

  bool JobReady() const {
    if (job_ == Job::kNone || next_job_ >= jobs_end_) return false;
    return job_ == Job::kCount || next_job_ < blocks_taken_ + slots_.size();
  }

  void DoJobs(TextFileReader& reader) {
    for (;;) {
      Job job;
      std::uint64_t chunk;
      std::uint64_t first;
      std::int64_t first_number = 0;
      {
        std::unique_lock lock(mutex_);
        ++idle_workers_;
        work_changed_.wait(lock, [&] { return stopping_ || JobReady(); });
        --idle_workers_;
        if (stopping_) return;
        job = job_;
        chunk = next_job_++;
        first = jobs_first_;
        if (job == Job::kFormat && numbered_) first_number = counts_[chunk - first].first_number;
      }
      if (job == Job::kCount) {
        CountSlot& counted = counts_[chunk - first];
        counted = CountSlot{};
        try {
          if (plan_.PlaceReader(reader, chunk))
            counted.counted = CountLines(reader, plan_.End(chunk));
        } catch (...) {
          counted.failure = std::current_exception();
        }
        {
          std::lock_guard lock(mutex_);
          ++jobs_finished_;
        }
      } else {
        Slot& slot = *slots_[chunk % slots_.size()];
        slot.block.Clear();
        slot.done = LinesDone{};
        slot.failure = nullptr;
        try {
          if (plan_.PlaceReader(reader, chunk)) {
            slot.done = FormatLines(reader, plan_.End(chunk), first_number, slot.block, format_);
          }
        } catch (...) {
          slot.failure = std::current_exception();
        }
        {
          std::lock_guard lock(mutex_);
          slot.finished_chunk.store(chunk);
          if (sleepers_ == 0) continue;
        }
      }
      job_done_.notify_all();
    }
  }

  TextFileWriter& out_;
  const CueFormatter format_;
  const bool numbered_;
  TextFileReader& own_reader_;
  const ChunkPlan plan_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<CountSlot> counts_;
  std::vector<std::unique_ptr<TextFileReader>> readers_;

  std::mutex mutex_;
  std::condition_variable work_changed_;
  std::condition_variable job_done_;
  Job job_ = Job::kNone;
  std::uint64_t jobs_first_ = 0;
  std::uint64_t next_job_ = 0;
  std::uint64_t jobs_end_ = 0;
  std::uint64_t jobs_finished_ = 0;
  std::uint64_t blocks_taken_ = 0;
  // Threads asleep on the condition variables, so that nobody wakes an empty room.
  unsigned idle_workers_ = 0;
  unsigned sleepers_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

void FormatInChunks(TextFileReader& input, bool numbered, const CueChunking& chunking,
                    CueFormatter format, TextFileWriter& out) {
  ChunkWorkers workers(input, numbered, chunking, format, out);
  workers.Run();
}
