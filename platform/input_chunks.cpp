#include "platform/input_chunks.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

unsigned UsableProcessorCount() {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  if (sched_getaffinity(0, sizeof processors, &processors) != 0) return 1;
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&processors)));
}

ChunkSettings ChunkSettings::ForThisProcess() {
  ChunkSettings settings;
  // The calling thread writes the results out; ten workers keep it busy
  // with the slowest formats, and more slow down the writing of the fastest.
  const unsigned processors = UsableProcessorCount();
  settings.workers = processors > 1 ? std::min(processors - 1, 10u) : 0;
  return settings;
}

bool ChunkSettings::WorthSharing(std::uint64_t data_start, std::uint64_t file_size) const {
  return workers > 0 && file_size >= data_start + 2 * chunk_bytes;
}

namespace {

constexpr std::uint64_t kNoChunk = UINT64_MAX;
constexpr std::uint64_t kNoEnd = UINT64_MAX;

// Chunk k holds the records that begin in [Begin(k), End(k)); the last one
// runs to the end of the input.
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

  // Puts the reader where the chunk's first record begins; false when none does.
  bool PlaceReader(RecordReader& reader, std::uint64_t chunk) const {
    if (chunk == 0) {
      reader.Restart(data_start_, End(chunk));
      return true;
    }
    return reader.RestartAtRecordFrom(Begin(chunk), End(chunk));
  }

 private:
  std::uint64_t data_start_;
  std::uint64_t chunk_bytes_;
  std::uint64_t count_;
};

// Workers take the chunks in input order, each into a slot; the calling
// thread takes the slots in the same order. Where the job counts first, a
// worker publishes its chunk's count as soon as it has it and works on once
// the counts of all chunks before are known.
class ChunkRun {
 public:
  ChunkRun(ChunkJob& job, const ChunkPlan& plan, const ChunkSettings& settings)
      : job_(job),
        plan_(plan),
        counts_first_(job.CountsFirst()),
        slots_(settings.SlotCount()),
        threads_(settings.workers),
        calling_thread_(settings.workers) {
    if (!threads_.empty()) StartWorker(0);
    calling_thread_works_ = threads_.size() <= 1 || !threads_[0].joinable();
  }

  ~ChunkRun() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_changed_.notify_all();
    counts_known_.notify_all();
    // Each worker's thread was made before the one before it could end.
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

  ChunkRun(const ChunkRun&) = delete;
  ChunkRun& operator=(const ChunkRun&) = delete;

  void Run() {
    for (std::uint64_t chunk = 0; chunk < plan_.Count();) {
      WaitForChunk(chunk);
      // The chunks done by now are taken together: for a conversion, one
      // write serves them all.
      bool go_on = true;
      std::exception_ptr failure;
      do {
        Slot& slot = slots_[chunk % slots_.size()];
        if (slot.worked) {
          go_on = job_.Take(chunk % slots_.size(), plan_.End(chunk), slot.counted_before);
        }
        failure = slot.failure;
        ++chunk;
        if (!job_.HoldsTakenResults()) FreeSlotsBefore(chunk);
      } while (go_on && !failure && chunk < plan_.Count() && IsFinished(chunk));
      if (job_.HoldsTakenResults()) job_.FinishTaking();
      if (failure) std::rethrow_exception(failure);
      FreeSlotsBefore(chunk);
      if (!go_on) return;
    }
  }

 private:
  struct Slot {
    bool worked = false;
    std::int64_t counted = 0;
    std::int64_t counted_before = 0;
    std::exception_ptr failure;
    // Read by the calling thread without the lock before it sleeps.
    std::atomic<std::uint64_t> finished_chunk{kNoChunk};
    std::uint64_t counted_chunk = kNoChunk;
  };

  // The slots of the chunks before chunk are taken and free for the workers.
  void FreeSlotsBefore(std::uint64_t chunk) {
    bool worker_waits;
    {
      std::lock_guard lock(mutex_);
      if (slots_taken_ == chunk) return;
      slots_taken_ = chunk;
      worker_waits = idle_workers_ > 0 && ChunkWaitsForWorker();
    }
    // The worker woken wakes the next, as long as chunks wait for them.
    if (worker_waits) work_changed_.notify_one();
  }

  bool IsFinished(std::uint64_t chunk) const {
    return slots_[chunk % slots_.size()].finished_chunk.load() == chunk;
  }

  void WaitForChunk(std::uint64_t chunk) {
    while (!IsFinished(chunk)) {
      std::unique_lock lock(mutex_);
      // Rather than wait for a lone worker, this thread works on the next
      // chunk itself (on each one, where no thread could be had): a lone
      // worker leaves it idle between writes. Beside more workers it would
      // only hold up the writing that they wait on.
      if (calling_thread_works_ && idle_workers_ == 0 && ChunkWaitsForWorker()) {
        const std::uint64_t own_chunk = next_chunk_++;
        lock.unlock();
        DoChunk(calling_thread_, own_chunk);
        continue;
      }
      // No spin before sleeping: on two processors the yields cost more
      // processor and wall time than the wake-ups they saved.
      awaited_chunk_ = chunk;
      chunk_done_.wait(lock, [&] { return IsFinished(chunk); });
      awaited_chunk_ = kNoChunk;
    }
  }

  // Called with the lock held.
  bool ChunkWaitsForWorker() const {
    return next_chunk_ < plan_.Count() && next_chunk_ < slots_taken_ + slots_.size();
  }

  // Each worker starts the next before it works, so that the calling thread
  // makes only the first: it takes the first chunk the sooner.
  void StartWorker(unsigned worker) {
    try {
      threads_[worker] = std::thread([this, worker] {
        if (worker + 1 < threads_.size()) StartWorker(worker + 1);
        DoChunks(worker);
      });
    } catch (const std::system_error&) {
      // As many workers as there are threads to be had.
    }
  }

  void DoChunks(unsigned worker) {
    for (;;) {
      std::uint64_t chunk;
      bool wake_another;
      {
        std::unique_lock lock(mutex_);
        ++idle_workers_;
        work_changed_.wait(lock, [&] { return stopping_ || ChunkWaitsForWorker(); });
        --idle_workers_;
        if (stopping_) return;
        chunk = next_chunk_++;
        wake_another = idle_workers_ > 0 && ChunkWaitsForWorker();
      }
      // Workers wake one another in turn, which spares the taking thread a
      // wake-up of each.
      if (wake_another) work_changed_.notify_one();
      if (!DoChunk(worker, chunk)) return;
    }
  }

  // Counts and works on the chunk into its slot; false when the run stops meanwhile.
  bool DoChunk(unsigned worker, std::uint64_t chunk) {
    Slot& slot = slots_[chunk % slots_.size()];
    slot.worked = false;
    slot.counted = 0;
    slot.counted_before = 0;
    slot.failure = nullptr;
    RecordReader* reader = nullptr;
    bool placed = false;
    std::uint64_t first_record = 0;
    try {
      reader = &job_.ReaderOf(worker);
      placed = plan_.PlaceReader(*reader, chunk);
      first_record = reader->Offset();
      if (placed && counts_first_) slot.counted = job_.Count(worker, plan_.End(chunk));
    } catch (...) {
      slot.failure = std::current_exception();
      placed = false;
    }
    if (counts_first_ && !PublishCount(slot, chunk)) return false;
    if (placed) {
      try {
        // The reader still holds the chunk's bytes: they are not read again.
        if (counts_first_) reader->Restart(first_record, plan_.End(chunk));
        slot.worked = true;
        job_.Work(worker, chunk % slots_.size(), plan_.End(chunk), slot.counted_before);
      } catch (...) {
        slot.failure = std::current_exception();
      }
    }
    bool awaited;
    {
      std::lock_guard lock(mutex_);
      slot.finished_chunk.store(chunk);
      awaited = awaited_chunk_ == chunk;
    }
    if (awaited) chunk_done_.notify_one();
    return true;
  }

  // Makes the chunk's count known, then waits for the counts before it and
  // sums them into the slot; false when the run stops meanwhile.
  bool PublishCount(Slot& slot, std::uint64_t chunk) {
    std::unique_lock lock(mutex_);
    slot.counted_chunk = chunk;
    bool advanced = false;
    for (;;) {
      Slot& next = slots_[counted_through_ % slots_.size()];
      if (next.counted_chunk != counted_through_) break;
      next.counted_before = counted_so_far_;
      counted_so_far_ += next.counted;
      ++counted_through_;
      advanced = true;
    }
    if (advanced) counts_known_.notify_all();
    counts_known_.wait(lock, [&] { return stopping_ || counted_through_ > chunk; });
    return !stopping_;
  }

  ChunkJob& job_;
  const ChunkPlan& plan_;
  const bool counts_first_;
  std::vector<Slot> slots_;

  std::mutex mutex_;
  std::condition_variable work_changed_;
  std::condition_variable chunk_done_;
  std::condition_variable counts_known_;
  std::uint64_t next_chunk_ = 0;
  std::uint64_t slots_taken_ = 0;
  // The chunks before this one have their counts summed.
  std::uint64_t counted_through_ = 0;
  std::int64_t counted_so_far_ = 0;
  // Who sleeps on the condition variables, so that nobody wakes an empty room:
  // the workers without a chunk, the chunk that the calling thread waits for.
  unsigned idle_workers_ = 0;
  std::uint64_t awaited_chunk_ = kNoChunk;
  bool stopping_ = false;
  // Slot k holds worker k's thread, made by worker k - 1 (the first by the
  // calling thread); none after a worker that could not make its thread.
  std::vector<std::thread> threads_;
  // The worker number of the calling thread, after those of the workers.
  const unsigned calling_thread_;
  bool calling_thread_works_ = false;
};

}  // namespace

void RunInChunks(ChunkJob& job, std::uint64_t data_start, std::uint64_t file_size,
                 const ChunkSettings& settings) {
  const ChunkPlan plan(data_start, file_size, settings.chunk_bytes);
  ChunkRun run(job, plan, settings);
  run.Run();
}
