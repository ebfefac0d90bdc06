// Writes cut short by signals: a handler installed without SA_RESTART makes a
// write that is blocked on a full pipe return early, with what it wrote so far
// (a short write) or, when nothing was written yet, with EINTR. Everything must
// still arrive, in order, exactly once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "console/console.h"
#include "platform/text_file_writer.h"
#include "support/temp_folder.h"

namespace {

void IgnoreInterruption(int) {}

// The system call that a thread of this process is blocked in, or -1 when it
// is running or the kernel does not tell.
long BlockingCallOf(pid_t thread) {
  const std::string path = "/proc/self/task/" + std::to_string(thread) + "/syscall";
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return -1;
  char text[32] = {};
  const ssize_t count = read(descriptor, text, sizeof text - 1);
  close(descriptor);
  if (count <= 0 || text[0] < '0' || text[0] > '9') return -1;
  return std::strtol(text, nullptr, 10);
}

bool IsOpenCall(long call) {
#ifdef SYS_open
  if (call == SYS_open) return true;
#endif
  return call == SYS_openat;
}

// Keeps sending SIGUSR1 to every thread of the process but its own and the
// one spared (the reader), so that whichever thread writes is interrupted:
// the text file's background writer as well as the test's own. Before each signal it looks at what the
// thread is blocked in, and so counts the writes and opens it cut short.
class Interrupter {
 public:
  Interrupter() {
    struct sigaction action {};
    action.sa_handler = IgnoreInterruption;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGUSR1, &action, &previous_);
    sender_ = std::thread([this] { SendSignals(); });
  }
  ~Interrupter() {
    Stop();
    sigaction(SIGUSR1, &previous_, nullptr);
  }
  Interrupter(const Interrupter&) = delete;
  Interrupter& operator=(const Interrupter&) = delete;

  void Spare(pid_t thread) { spared_ = thread; }
  void Stop() {
    stop_ = true;
    if (sender_.joinable()) sender_.join();
  }
  int InterruptedOpens() const { return interrupted_opens_.load(); }
  int InterruptedWrites() const { return interrupted_writes_.load(); }

 private:
  void SendSignals() {
    const pid_t process = getpid();
    const pid_t sender = gettid();
    while (!stop_) {
      std::error_code listing_failed;
      const std::filesystem::directory_iterator threads("/proc/self/task", listing_failed);
      for (const auto& entry : threads) {
        const pid_t thread = std::stoi(entry.path().filename().string());
        if (thread == sender || thread == spared_) continue;
        const long call = BlockingCallOf(thread);
        if (call == SYS_write || call == SYS_writev) ++interrupted_writes_;
        if (IsOpenCall(call)) ++interrupted_opens_;
        syscall(SYS_tgkill, process, thread, SIGUSR1);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  }

  struct sigaction previous_ {};
  std::atomic<bool> stop_{false};
  std::atomic<pid_t> spared_{0};
  std::atomic<int> interrupted_opens_{0};
  std::atomic<int> interrupted_writes_{0};
  std::thread sender_;
};

// Whether BlockingCallOf can tell what a thread is blocked in: this thread's
// own entry names the read that reads it.
bool KernelTellsBlockingCalls() { return BlockingCallOf(gettid()) == SYS_read; }
constexpr const char* kNoBlockingCalls =
    "/proc/self/task/*/syscall does not tell what a thread is blocked in";

// Reads a FIFO in small pieces until its writer closes it, so that the writer
// keeps finding the pipe full. It opens the FIFO only after the writer's open
// was interrupted a few times (or a time limit passed), so that the open is
// tested too.
class SlowReader {
 public:
  SlowReader(std::string fifo, Interrupter& interrupter) : fifo_(std::move(fifo)) {
    reader_ = std::thread([this, &interrupter] {
      interrupter.Spare(gettid());
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (interrupter.InterruptedOpens() < 20 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::yield();
      }
      int descriptor;
      do {
        descriptor = open(fifo_.c_str(), O_RDONLY | O_CLOEXEC);
      } while (descriptor < 0 && errno == EINTR);
      if (descriptor >= 0) {
        char piece[1000];
        for (;;) {
          const ssize_t count = read(descriptor, piece, sizeof piece);
          if (count < 0 && errno == EINTR) continue;
          if (count <= 0) break;
          received_.append(piece, static_cast<std::size_t>(count));
        }
        close(descriptor);
      }
      finished_ = true;
    });
  }
  SlowReader(const SlowReader&) = delete;
  SlowReader& operator=(const SlowReader&) = delete;
  // When the writer failed before it opened the FIFO, the reader still waits
  // in its open: a writer that comes and goes at once lets it end.
  ~SlowReader() {
    if (!reader_.joinable()) return;
    while (!finished_) {
      const int descriptor = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (descriptor >= 0) {
        close(descriptor);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    reader_.join();
  }

  const std::string& Received() {
    reader_.join();
    return received_;
  }

 private:
  std::string fifo_;
  std::string received_;
  std::atomic<bool> finished_{false};
  std::thread reader_;
};

// Line i of a test text: its number and up to 96 characters more, so that the
// lines change length.
std::string NumberedLine(int i) { return std::to_string(i) + std::string(i % 97, 'x'); }

// Whether to write another line: always up to minimum_lines, then until
// enough writes were cut short (on a loaded machine that may take more
// lines), up to a million lines.
class MoreLines {
 public:
  MoreLines(const Interrupter& interrupter, int minimum_lines)
      : interrupter_(interrupter), minimum_lines_(minimum_lines) {}
  bool operator()(int line) const {
    if (line < minimum_lines_) return true;
    return line < kMaximumLines && (line % 1000 != 0 ||
                                    interrupter_.InterruptedWrites() < kInterruptedWrites);
  }
  static constexpr int kInterruptedWrites = 20;

 private:
  static constexpr int kMaximumLines = 1000000;
  const Interrupter& interrupter_;
  const int minimum_lines_;
};

TEST(WriteRetry, TextFileWriterDeliversEverythingThroughInterruptedWrites) {
  if (!KernelTellsBlockingCalls()) GTEST_SKIP() << kNoBlockingCalls;
  TempFolder folder;
  const std::string fifo = folder.File("pipe.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // One part far larger than any buffer, amid many small ones.
  const std::string large_part(3 << 20, 'L');
  std::string expected;
  {
    Interrupter interrupter;
    SlowReader reader(fifo, interrupter);
    TextFileWriter writer(fifo);
    const MoreLines more_lines(interrupter, 40000);
    for (int i = 0; more_lines(i); ++i) {
      writer.Line(NumberedLine(i));
      expected += NumberedLine(i) + "\r\n";
      if (i == 20000) {
        writer.Write(large_part);
        expected += large_part;
      }
    }
    writer.Close();
    const std::string& received = reader.Received();
    interrupter.Stop();
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    EXPECT_GE(interrupter.InterruptedOpens(), 20);
    EXPECT_GE(interrupter.InterruptedWrites(), MoreLines::kInterruptedWrites);
  }
}

TEST(WriteRetry, TextFileWriterDeliversBlocksThroughInterruptedWrites) {
  if (!KernelTellsBlockingCalls()) GTEST_SKIP() << kNoBlockingCalls;
  TempFolder folder;
  const std::string fifo = folder.File("blocks.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string expected;
  {
    Interrupter interrupter;
    SlowReader reader(fifo, interrupter);
    TextFileWriter writer(fifo);
    const MoreLines more_lines(interrupter, 300);
    // Numbers one after another: a piece written twice or left out shows.
    std::string numbers;
    for (int number = 0; numbers.size() < 60000; ++number) numbers += std::to_string(number) + ' ';
    // Buffered lines, then one to four blocks of up to 50 KB each, written
    // together: a short write may end anywhere among them.
    for (int i = 0; more_lines(i); ++i) {
      writer.Line(NumberedLine(i));
      expected += NumberedLine(i) + "\r\n";
      std::string_view blocks[4];
      const int count = 1 + i % 4;
      for (int b = 0; b < count; ++b) {
        const auto start = static_cast<std::size_t>((i * 131 + b) % 9000);
        const auto size = static_cast<std::size_t>((i * 7919 + b * 104729) % 50000);
        blocks[b] = std::string_view(numbers).substr(start, size);
        expected += blocks[b];
      }
      writer.WriteBlocks(std::span(blocks, static_cast<std::size_t>(count)));
    }
    writer.Close();
    const std::string& received = reader.Received();
    interrupter.Stop();
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    EXPECT_GE(interrupter.InterruptedWrites(), MoreLines::kInterruptedWrites);
  }
}

TEST(WriteRetry, ConsoleDeliversEverythingThroughInterruptedWrites) {
  if (!KernelTellsBlockingCalls()) GTEST_SKIP() << kNoBlockingCalls;
  TempFolder folder;
  const std::string fifo = folder.File("screen");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int keyboard[2];
  ASSERT_EQ(pipe(keyboard), 0);
  std::string expected;
  {
    Interrupter interrupter;
    SlowReader reader(fifo, interrupter);
    int screen_descriptor;
    do {
      screen_descriptor = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    } while (screen_descriptor < 0 && errno == EINTR);
    ASSERT_GE(screen_descriptor, 0);
    {
      Console console(keyboard[0], screen_descriptor);
      const MoreLines more_lines(interrupter, 30000);
      for (int i = 0; more_lines(i); ++i) {
        console.Write(NumberedLine(i));
        console.EndLine();
        expected += NumberedLine(i) + "\n";
      }
      console.Flush();
      EXPECT_EQ(console.OutputError(), 0);
      console.Restore();
    }
    close(screen_descriptor);
    const std::string& received = reader.Received();
    interrupter.Stop();
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    EXPECT_GE(interrupter.InterruptedWrites(), MoreLines::kInterruptedWrites);
  }
  close(keyboard[0]);
  close(keyboard[1]);
}

}  // namespace
