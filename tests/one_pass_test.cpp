#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.h"
#include "support/rivlet_process.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Several megabytes of cues: shared out among threads wherever there are any.
std::string ManyCues() {
  std::string cues;
  for (int cue = 0; cues.size() < (3 << 20); ++cue) {
    cues += "{" + std::to_string(100 * cue) + "}{" + std::to_string(100 * cue + 50) +
            "}some words|more words\r\n";
  }
  return cues;
}

const std::vector<std::string> kToSubRip = {"-f", "srt", "-r", "25", "-o", "out", "in.sub"};

// The processors this thread may run on.
std::vector<int> UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> processors;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return processors;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) processors.push_back(cpu);
  }
  return processors;
}

// Runs action on a thread of its own that may run only on the given processors.
template <typename Action>
void OnProcessors(const std::vector<int>& processors, Action&& action) {
  std::thread thread([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : processors) CPU_SET(cpu, &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    action();
  });
  thread.join();
}

// The child of this process running the rivlet binary.
pid_t RunningRivlet() {
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state;
    pid_t parent = 0;
    if (stat >> pid >> name >> state >> parent && parent == getpid() && name == "(rivlet)") {
      return static_cast<pid_t>(std::stoi(pid));
    }
  }
  return -1;
}

// The threads of the program, counted while it converts a large input into a
// FIFO that is not read on until they are counted.
std::size_t ThreadsWhileConverting(const TempFolder& folder) {
  const std::string fifo = folder.File("out.srt");
  fs::remove(fifo);
  if (mkfifo(fifo.c_str(), 0600) != 0) return 0;
  // Read and write, so that neither end waits for the other to open it.
  const int pipe_end = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  if (pipe_end < 0) return 0;
  RivletProcess program({.folder = folder.Path(), .arguments = kToSubRip});
  // The first bytes come from the conversion, whose threads wait until the
  // FIFO is read on.
  pollfd ready{.fd = pipe_end, .events = POLLIN, .revents = 0};
  std::size_t threads = 0;
  if (poll(&ready, 1, 30000) == 1) {
    const pid_t pid = RunningRivlet();
    if (pid > 0) {
      for ([[maybe_unused]] const auto& task :
           fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        ++threads;
      }
    }
  }
  std::atomic<bool> finished = false;
  std::thread drain([&] {
    char bytes[1 << 16];
    while (!finished) {
      pollfd data{.fd = pipe_end, .events = POLLIN, .revents = 0};
      if (poll(&data, 1, 100) == 1) {
        [[maybe_unused]] const ssize_t count = read(pipe_end, bytes, sizeof bytes);
      }
    }
  });
  const ProgramRun run = program.Finish();
  finished = true;
  drain.join();
  close(pipe_end);
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  return threads;
}

}  // namespace

// Batch mode tests the lines as it converts them, into a file under a
// temporary name: a line that is no cue line late in a large input leaves no
// new output, and an earlier one as it was.
TEST(OnePass, ALineThatIsNoCueLineLateInALargeInputLeavesNothingBehind) {
  for (const bool earlier_output : {false, true}) {
    SCOPED_TRACE(earlier_output ? "earlier output" : "no earlier output");
    TempFolder folder;
    WriteFileBytes(folder.File("in.sub"), ManyCues() + "bad\r\n{1}{2}END");
    if (earlier_output) WriteFileBytes(folder.File("out.srt"), "earlier");
    const std::set<std::string> names_before = FileNames(folder.Path());
    const ProgramRun run = RunRivletWithArguments(folder.Path(), kToSubRip);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.errors, "rivlet: in.sub: not a MicroDVD file\n");
    EXPECT_EQ(FileNames(folder.Path()), names_before);
    if (earlier_output) {
      EXPECT_EQ(ReadFileBytes(folder.File("out.srt")), "earlier");
    }
  }
}

// An output with a second hard link is written in place: the lines are tested
// before it is truncated, so a refusal leaves it untouched, and a good input
// still replaces all of it, however much longer it was.
TEST(OnePass, AnOutputWrittenInPlaceIsTouchedOnlyOnceTheInputPassed) {
  TempFolder folder;
  WriteFileBytes(folder.File("good.sub"), "{1}{2}a\r\n{3}{4}b\r\n");
  WriteFileBytes(folder.File("new.sub"), "{1}{2}a\r\n{3}{4}b\r\n");
  const ProgramRun fresh = RunRivletWithArguments(
      folder.Path(), {"-f", "srt", "-r", "25", "-o", "fresh", "new.sub"});
  ASSERT_EQ(fresh.exit_code, 0) << fresh.errors;
  const std::string earlier(5000, 'e');
  struct Case {
    std::string input;
    int exit_code;
    std::string output;
  };
  const Case cases[] = {
      {ManyCues() + "bad\r\n{1}{2}END", 1, earlier},
      {"bad\r\n{1}{2}a\r\n{3}{4}b", 1, earlier},
      {"{1}{2}a\r\n{3}{4}b\r\n", 0, ReadFileBytes(folder.File("fresh.srt"))},
  };
  for (const Case& c : cases) {
    WriteFileBytes(folder.File("in.sub"), c.input);
    fs::remove(folder.File("out.srt"));
    fs::remove(folder.File("link.srt"));
    WriteFileBytes(folder.File("out.srt"), earlier);
    fs::create_hard_link(folder.File("out.srt"), folder.File("link.srt"));
    const ProgramRun run = RunRivletWithArguments(folder.Path(), kToSubRip);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.errors;
    EXPECT_EQ(ReadFileBytes(folder.File("link.srt")), c.output);
    EXPECT_EQ(fs::hard_link_count(folder.File("out.srt")), 2u);
  }
}

// The program converts on its one thread, on one processor or on many.
TEST(OnePass, TheProgramConvertsOnOneThread) {
  const std::vector<int> processors = UsableProcessors();
  ASSERT_FALSE(processors.empty());
  TempFolder folder;
  WriteFileBytes(folder.File("in.sub"), ManyCues());
  OnProcessors({processors[0]}, [&] { EXPECT_EQ(ThreadsWhileConverting(folder), 1u); });
  EXPECT_EQ(ThreadsWhileConverting(folder), 1u);
}
