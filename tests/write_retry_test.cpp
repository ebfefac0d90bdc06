// Writes cut short by signals: a handler installed without SA_RESTART makes a
// write that is blocked on a full pipe return early, with what it wrote so far
// (a short write) or, when nothing was written yet, with EINTR. Everything must
// still arrive, in order, exactly once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "console/console.h"
#include "platform/text_file_writer.h"
#include "support/temp_folder.h"

namespace {

std::atomic<int> interruptions{0};

void CountInterruption(int) { interruptions.fetch_add(1, std::memory_order_relaxed); }

// Keeps sending SIGUSR1 to the thread that created it, for as long as it lives.
class Interrupter {
 public:
  Interrupter() : target_(pthread_self()) {
    interruptions = 0;
    struct sigaction action {};
    action.sa_handler = CountInterruption;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGUSR1, &action, &previous_);
    sender_ = std::thread([this] {
      while (!stop_) {
        pthread_kill(target_, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::microseconds(20));
      }
    });
  }
  ~Interrupter() {
    stop_ = true;
    sender_.join();
    sigaction(SIGUSR1, &previous_, nullptr);
  }
  Interrupter(const Interrupter&) = delete;
  Interrupter& operator=(const Interrupter&) = delete;

 private:
  pthread_t target_;
  struct sigaction previous_ {};
  std::atomic<bool> stop_{false};
  std::thread sender_;
};

// Reads a FIFO in small pieces until its writer closes it, so that the writer
// keeps finding the pipe full. It opens the FIFO only after some signals have
// come, so that the writer's open is interrupted too.
class SlowReader {
 public:
  explicit SlowReader(std::string fifo) : fifo_(std::move(fifo)) {
    reader_ = std::thread([this] {
      while (interruptions.load() < 20) std::this_thread::yield();
      const int descriptor = open(fifo_.c_str(), O_RDONLY | O_CLOEXEC);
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

TEST(WriteRetry, TextFileWriterDeliversEverythingThroughInterruptedWrites) {
  TempFolder folder;
  const std::string fifo = folder.File("pipe.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // One part far larger than any buffer, amid many small ones.
  const std::string large_part(3 << 20, 'L');
  std::string expected;
  {
    Interrupter interrupter;
    SlowReader reader(fifo);
    TextFileWriter writer(fifo);
    for (int i = 0; i < 40000; ++i) {
      writer.Line(NumberedLine(i));
      expected += NumberedLine(i) + "\r\n";
      if (i == 20000) {
        writer.Write(large_part);
        expected += large_part;
      }
    }
    writer.Close();
    const std::string& received = reader.Received();
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
  }
  EXPECT_GT(interruptions.load(), 20);
}

TEST(WriteRetry, ConsoleDeliversEverythingThroughInterruptedWrites) {
  TempFolder folder;
  const std::string fifo = folder.File("screen");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int keyboard[2];
  ASSERT_EQ(pipe(keyboard), 0);
  std::string expected;
  {
    Interrupter interrupter;
    SlowReader reader(fifo);
    int screen_descriptor;
    do {
      screen_descriptor = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    } while (screen_descriptor < 0 && errno == EINTR);
    ASSERT_GE(screen_descriptor, 0);
    {
      Console console(keyboard[0], screen_descriptor);
      for (int i = 0; i < 30000; ++i) {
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
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
  }
  close(keyboard[0]);
  close(keyboard[1]);
  EXPECT_GT(interruptions.load(), 20);
}

}  // namespace
