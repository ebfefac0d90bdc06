#include "platform/background_writer.h"

#include "platform/write_all.h"

BackgroundWriter::BackgroundWriter(int descriptor)
    : descriptor_(descriptor), thread_([this] { WriteBlocks(); }) {}

BackgroundWriter::~BackgroundWriter() {
  {
    std::unique_lock lock(mutex_);
    WaitUntilIdle(lock);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BackgroundWriter::WaitUntilIdle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !busy_; });
}

int BackgroundWriter::Start(std::string_view block) {
  {
    std::unique_lock lock(mutex_);
    WaitUntilIdle(lock);
    if (error_ != 0) return error_;
    block_ = block;
    busy_ = true;
  }
  changed_.notify_all();
  return 0;
}

int BackgroundWriter::Wait() {
  std::unique_lock lock(mutex_);
  WaitUntilIdle(lock);
  return error_;
}

void BackgroundWriter::WriteBlocks() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stopping_; });
    if (!busy_) return;
    const std::string_view block = block_;
    lock.unlock();
    const int error_code = WriteAllBytes(descriptor_, block);
    lock.lock();
    error_ = error_code;
    busy_ = false;
    changed_.notify_all();
  }
}
