#pragma once

#include <cstddef>
#include <cstdint>

// The processors this process may run on (its CPU affinity mask); at least 1.
unsigned UsableProcessorCount();

// How a large input is shared out among threads.
struct ChunkSettings {
  // Each chunk holds the records that begin in a stretch of this many bytes.
  std::size_t chunk_bytes = 1 << 16;
  // The room for what the work on one chunk makes (a conversion's text).
  std::size_t result_bytes = 1 << 18;
  // Threads besides the calling one; none: the calling thread does it all.
  unsigned workers = 0;

  // What the processors this process may run on keep busy: the calling
  // thread takes the results, a few workers make them; none on one processor.
  static ChunkSettings ForThisProcess();
  // Whether the records from data_start to file_size are worth the threads.
  bool WorthSharing(std::uint64_t data_start, std::uint64_t file_size) const;
  // The results wait in slots until they are taken: one for each worker's
  // chunk in hand and two ready ahead, which keeps the memory small when each
  // result fills its room.
  std::size_t SlotCount() const { return workers == 0 ? 0 : std::size_t{workers} + 2; }
};

// A reader of an input's records, as the chunks place it: the reader of each
// format knows where its records may begin.
class RecordReader {
 public:
  // Reads on from offset, where a record begins; reads grow small from
  // read_limit on. Bytes it still holds from there on are not read again.
  virtual void Restart(std::uint64_t offset, std::uint64_t read_limit) = 0;
  // Reads on from the first record that begins at offset or after it, which
  // lies past the first byte of the records; false when the input ends before.
  virtual bool RestartAtRecordFrom(std::uint64_t offset, std::uint64_t read_limit) = 0;
  // Where the next record begins.
  virtual std::uint64_t Offset() const = 0;

 protected:
  ~RecordReader() = default;
};

// One job over the chunks of an input. Chunk k holds the records that begin
// in [Begin(k), End(k)). Count and Work run on workers, each with a reader of
// its own, and only for a chunk where a record begins: the settings' workers
// are numbered from 0, and the calling thread, which works on chunks too
// beside a lone worker, is the one after them. Take runs on the
// calling thread, chunk by chunk in input order: the chunk whose turn it is
// and the ones after it that are done by then, then FinishTaking. A slot goes
// back to the workers once its result is no longer held.
class ChunkJob {
 public:
  // The reader of the worker, which keeps a chunk's bytes from Count to Work.
  // Asked for on the worker's thread, where it may be made: what that throws
  // is the failure of the chunk.
  virtual RecordReader& ReaderOf(unsigned worker) = 0;
  // Whether each chunk is counted first, so that its work knows how many
  // records the chunks before it hold.
  virtual bool CountsFirst() const = 0;
  // The reader at the chunk's first record: the records that begin before end.
  virtual std::int64_t Count(unsigned worker, std::uint64_t end) = 0;
  // The reader at the chunk's first record: the work on the records that
  // begin before end, its result kept in slot; counted_before sums the counts
  // of the chunks before (0 without counts).
  virtual void Work(unsigned worker, std::size_t slot, std::uint64_t end,
                    std::int64_t counted_before) = 0;
  // The result in slot of the chunk that ends at end, even of work cut short
  // by a failure, which is thrown after; false when the job is done.
  virtual bool Take(std::size_t slot, std::uint64_t end, std::int64_t counted_before) = 0;
  // Whether the results taken are still needed in their slots, until
  // FinishTaking ends what the Takes began with them (such as writing them
  // out in one call); it runs even when a failure follows.
  virtual bool HoldsTakenResults() const { return false; }
  virtual void FinishTaking() {}

 protected:
  ~ChunkJob() = default;
};

// Runs job on the records from data_start to the end of the file, in chunks
// shared out among settings.workers threads (as many as can be had; with
// none, the calling thread does it all), until the chunks run out or Take
// says the job is done. Needs settings.workers of at least 1; a failure of the
// work is thrown here when its chunk comes to be taken.
void RunInChunks(ChunkJob& job, std::uint64_t data_start, std::uint64_t file_size,
                 const ChunkSettings& settings);
