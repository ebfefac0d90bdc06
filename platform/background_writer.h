#pragma once

#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>

// Writes blocks to a descriptor on a thread of its own, one at a time and in
// the order given, so that the system's copying of one full buffer overlaps
// the filling of the next. After a failure nothing more is written: the errno
// value comes back from the next call.
class BackgroundWriter {
 public:
  explicit BackgroundWriter(int descriptor);
  // Waits for the block in hand, then ends the thread.
  ~BackgroundWriter();
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // Waits until the block before is written, then starts on this one, whose
  // bytes must stay in place until the next call. Returns 0, or the errno
  // value of an earlier failure (and then the block is not written).
  int Start(std::string_view block);
  // Waits until the block in hand is written; returns 0 or the failure's errno value.
  int Wait();

 private:
  void WriteBlocks();
  // Called with the lock held.
  void WaitUntilIdle(std::unique_lock<std::mutex>& lock);

  const int descriptor_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string_view block_;
  bool busy_ = false;
  bool stopping_ = false;
  int error_ = 0;
  std::thread thread_;
};
