// An output replaces the earlier file only once it is whole: a failure or an
// ending signal part-way leaves the earlier file as it was, and the ways a
// file is reached (links, modes, devices) stay as they were.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/preloaded_library.h"
#include "support/program_run.h"
#include "support/rivlet_process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kEarlier = "earlier output\r\n";
// With the rate of 25 that BatchArguments passes, frame 25 is second 1 and frame 75 is second 3;
// "|" divides the rows of a cue.
constexpr std::string_view kSmallInput = "{25}{50}Hello|World\r\n{75}{100}Bye";
constexpr std::string_view kSmallInputAsSubRip =
    "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\nWorld\r\n\r\n"
    "2\r\n00:00:03,000 --> 00:00:04,000\r\nBye\r\n\r\n";
// Searched for anywhere in a name, since the target's own name stands before it, as in
// .out.Srt.rivlet- for out.Srt.
constexpr std::string_view kTemporaryMark = ".rivlet-";
// Well past the writer's buffer, so that the file is being written when it is seen.
constexpr std::uintmax_t kSignalledSize = 4 << 20;

std::vector<std::string> BatchArguments(const std::string& input) {
  return {"-f", "srt", "-r", "25", "-o", "out", input};
}

std::set<std::string> TemporaryFiles(const fs::path& folder) {
  std::set<std::string> names;
  for (const std::string& name : FileNames(folder)) {
    if (name.find(kTemporaryMark) != std::string::npos) names.insert(name);
  }
  return names;
}

// Some 190 MB of SubRip, the work of a good fraction of a second.
class LargeInput : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    input_folder_ = new TempFolder;
    std::string cues;
    for (int cue = 0; cue < 2'000'000; ++cue) {
      const std::string start = std::to_string(cue * 10);
      // The end is the start with a 5 written after it, so it is later for every cue: cue 7
      // becomes {70}{705} and cue 0 becomes {0}{05}.
      cues += "{" + start + "}{" + start + "5}Line of the film number " + start +
              "|and its second row\r\n";
    }
    WriteFileBytes(Input(), cues);
  }
  static void TearDownTestSuite() {
    delete input_folder_;
    input_folder_ = nullptr;
  }
  static std::string Input() { return input_folder_->File("large.sub"); }

  // Set by SetUpTestSuite once for the suite, so its tests share one large file; Input() may be
  // called only until the tear-down.
  static TempFolder* input_folder_;
};

TempFolder* LargeInput::input_folder_ = nullptr;

// How the output being written is seen from outside.
enum class OutputBeingWritten { kNotSeen, kUnnamed, kNamedTemporary };

// What the program writes its output to once it has grown past size in
// folder: an unnamed file, or a temporary one of a name; kNotSeen when the
// program ended (it named its file) or half a minute passed first.
OutputBeingWritten WaitForOutputOfSize(pid_t program, const fs::path& folder,
                                       std::uintmax_t size) {
  const std::string folder_prefix = fs::canonical(folder).string() + "/";
  const fs::path descriptors = "/proc/" + std::to_string(program) + "/fd";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(descriptors, ignored)) {
      const std::string target = fs::read_symlink(entry.path(), ignored).string();
      if (ignored || !target.starts_with(folder_prefix)) continue;
      // The link of an open file follows to it, named or not.
      const std::uintmax_t grown = fs::file_size(entry.path(), ignored);
      if (ignored || grown < size) continue;
      if (target.find(kTemporaryMark) != std::string::npos) {
        return OutputBeingWritten::kNamedTemporary;
      }
      if (target.ends_with(" (deleted)")) return OutputBeingWritten::kUnnamed;
    }
    if (ReadFileBytes((folder / "out.srt").string()) != kEarlier) {
      return OutputBeingWritten::kNotSeen;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return OutputBeingWritten::kNotSeen;
}

TEST_F(LargeInput, AnEndingSignalLeavesTheEarlierOutputWhole) {
  struct Case {
    int signal_number;
    bool dialogue;
    // The folder makes no unnamed file: the output is written under a
    // temporary name, which the program's handlers must remove.
    bool named_temporary = false;
  };
  const std::vector<Case> cases = {
      {SIGKILL, false},       {SIGTERM, false},       {SIGINT, false},
      {SIGHUP, false},        {SIGQUIT, false},       {SIGUSR1, false},
      {SIGPIPE, false},       {SIGTERM, true},        {SIGKILL, false, true},
      {SIGTERM, false, true}, {SIGINT, false, true},  {SIGTERM, true, true},
  };
  // SIGQUIT would leave a core file beside the output.
  rlimit core{};
  ASSERT_EQ(getrlimit(RLIMIT_CORE, &core), 0);
  core.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &core), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal_number)) + (c.dialogue ? ", dialogue" : ", batch") +
                 (c.named_temporary ? ", no unnamed files" : ""));
    TempFolder folder;
    WriteFileBytes(folder.File("out.srt"), kEarlier);
    ProcessSetup setup{.folder = folder.Path()};
    if (!c.dialogue) setup.arguments = BatchArguments(Input());
    TempFolder preload_folder;
    if (c.named_temporary) {
      setup.environment = PreloadFromCopy(RIVLET_NO_UNNAMED_FILES, preload_folder.Path());
    }
    RivletProcess program(setup);
    // Down the menu to SubRip, then start.
    if (c.dialogue) program.Send(Input() + "\r25\rout\r" + std::string(7, 'P') + "s");
    const OutputBeingWritten written =
        WaitForOutputOfSize(program.Pid(), folder.Path(), kSignalledSize);
    ASSERT_NE(written, OutputBeingWritten::kNotSeen)
        << "the conversion ended before it could be signalled";
    if (c.named_temporary) {
      ASSERT_EQ(written, OutputBeingWritten::kNamedTemporary);
    }
    program.SendSignal(c.signal_number);
    const ProgramRun run = program.Finish();
    const int status = program.WaitStatus();
    ASSERT_TRUE(WIFSIGNALED(status)) << run.output << run.errors;
    EXPECT_EQ(WTERMSIG(status), c.signal_number);
    EXPECT_EQ(ReadFileBytes(folder.File("out.srt")), kEarlier);
    // Nothing can remove a named file after SIGKILL; its name tells whose it
    // is. An unnamed one goes with the process.
    const std::set<std::string> left = TemporaryFiles(folder.Path());
    if (c.signal_number == SIGKILL && written == OutputBeingWritten::kNamedTemporary) {
      ASSERT_EQ(left.size(), 1u);
      // The dialogue names its SubRip output out.Srt, batch mode out.srt.
      const std::string mark = c.dialogue ? ".out.Srt.rivlet-" : ".out.srt.rivlet-";
      EXPECT_TRUE(left.begin()->starts_with(mark)) << *left.begin();
    } else {
      EXPECT_EQ(left, std::set<std::string>{});
    }
    EXPECT_EQ(FileNames(folder.Path()).size(), 1 + left.size());
  }
}

// A small file system of its own, mounted while the test runs (root only).
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& size = "1m") {
    fs::create_directory(mount_point_);
    if (geteuid() != 0) {
      skip_reason_ = "not running as root, so no file system can be mounted";
    } else if (mount("tmpfs", mount_point_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
      skip_reason_ = std::string("mounting a tmpfs failed: ") + std::strerror(errno);
    }
  }
  ~SmallFileSystem() {
    if (skip_reason_.empty()) umount2(mount_point_.c_str(), MNT_DETACH);
  }
  const std::string& SkipReason() const { return skip_reason_; }
  const fs::path& Path() const { return mount_point_; }

 private:
  TempFolder parent_;
  // Built from parent_, which therefore has to be declared first.
  fs::path mount_point_ = parent_.Path() / "small";
  std::string skip_reason_;
};

TEST_F(LargeInput, AFullFileSystemLeavesTheEarlierOutputWhole) {
  const SmallFileSystem small;
  if (!small.SkipReason().empty()) GTEST_SKIP() << small.SkipReason();
  WriteFileBytes((small.Path() / "out.srt").string(), kEarlier);
  const ProgramRun run = RunRivletWithArguments(small.Path(), BatchArguments(Input()));
  EXPECT_EQ(run.exit_code, 1) << run.errors;
  EXPECT_EQ(run.errors, "rivlet: out.srt: No space left on device\n");
  EXPECT_EQ(ReadFileBytes((small.Path() / "out.srt").string()), kEarlier);
  EXPECT_EQ(FileNames(small.Path()), std::set<std::string>{"out.srt"});
}

// An output of several buffers that fits a file system with too little room
// for the room taken ahead of it is written whole all the same, with nothing
// past its last byte, as it is where there is room.
TEST(AtomicOutput, AnOutputThatFitsIsWrittenWhereNoRoomAheadIs) {
  // Room for the output, not for the room taken ahead past 2 MiB.
  const SmallFileSystem small("3584k");
  if (!small.SkipReason().empty()) GTEST_SKIP() << small.SkipReason();
  TempFolder folder;
  std::string cues;
  for (int cue = 0; cue < 60'000; ++cue) {
    const std::string start = std::to_string(cue * 10);
    cues += "{" + start + "}{" + start + "5}Line number " + start + "\r\n";
  }
  WriteFileBytes(folder.File("in.sub"), cues);
  const std::string expected =
      ConvertedInFolder(folder.Path(), BatchArguments("in.sub"), "out.srt");
  ASSERT_GT(expected.size(), std::size_t{3} << 20);
  ASSERT_LT(expected.size(), std::size_t{3584} << 10);
  const ProgramRun run =
      RunRivletWithArguments(small.Path(), BatchArguments(folder.File("in.sub")));
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(ReadFileBytes((small.Path() / "out.srt").string()), expected);
  EXPECT_EQ(FileNames(small.Path()), std::set<std::string>{"out.srt"});
}

// A link into another file system: a temporary file anywhere but beside the
// target could not be renamed over it.
TEST(AtomicOutput, TheTemporaryFileIsMadeBesideTheLinkedFile) {
  const SmallFileSystem small;
  if (!small.SkipReason().empty()) GTEST_SKIP() << small.SkipReason();
  TempFolder folder;
  WriteFileBytes(folder.File("in.sub"), kSmallInput);
  WriteFileBytes((small.Path() / "real.srt").string(), kEarlier);
  fs::create_symlink(small.Path() / "real.srt", folder.File("out.srt"));
  const ProgramRun run = RunRivletWithArguments(folder.Path(), BatchArguments("in.sub"));
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_TRUE(fs::is_symlink(folder.File("out.srt")));
  EXPECT_EQ(ReadFileBytes((small.Path() / "real.srt").string()), kSmallInputAsSubRip);
  EXPECT_EQ(FileNames(small.Path()), std::set<std::string>{"real.srt"});
}

// Where an open file is linked only through /proc (Linux before 6.10, for
// all but root), the output takes its name all the same: a new one, and one
// that replaces an earlier file.
TEST(AtomicOutput, AnOutputIsNamedWhereOnlyProcLinksAnOpenFile) {
  TempFolder preload_folder;
  const std::vector<std::pair<std::string, std::string>> environment =
      PreloadFromCopy(RIVLET_NO_LINKING_BY_DESCRIPTOR, preload_folder.Path());
  for (const bool replaces : {false, true}) {
    SCOPED_TRACE(replaces ? "replacing out.srt" : "a new out.srt");
    TempFolder folder;
    WriteFileBytes(folder.File("in.sub"), kSmallInput);
    if (replaces) WriteFileBytes(folder.File("out.srt"), kEarlier);
    RivletProcess program(
        {.folder = folder.Path(), .arguments = BatchArguments("in.sub"), .environment = environment});
    const ProgramRun run = program.Finish();
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(ReadFileBytes(folder.File("out.srt")), kSmallInputAsSubRip);
    EXPECT_EQ(FileNames(folder.Path()), (std::set<std::string>{"in.sub", "out.srt"}));
  }
}

// A file of the output's name that another program makes while the output
// is written is replaced, as one made before would be; under --no-clobber it
// is left alone and the output refused, nothing left beside it, whether the
// output is an unnamed file or one under a temporary name.
TEST(AtomicOutput, NoClobberLeavesAFileMadeMeanwhileAlone) {
  TempFolder preload_folder;
  const auto meanwhile = PreloadFromCopy(RIVLET_NAME_TAKEN_MEANWHILE, preload_folder.Path());
  const auto no_unnamed = PreloadFromCopy(RIVLET_NO_UNNAMED_FILES, preload_folder.Path());
  auto both = meanwhile;
  both[0].second += " " + no_unnamed[0].second;
  for (const auto& [environment, way] :
       {std::pair{meanwhile, "an unnamed file"}, std::pair{both, "a temporary name"}}) {
    for (const bool keeps : {false, true}) {
      SCOPED_TRACE(std::string(way) + (keeps ? ", --no-clobber" : ""));
      TempFolder folder;
      WriteFileBytes(folder.File("in.sub"), kSmallInput);
      std::vector<std::string> arguments = BatchArguments("in.sub");
      if (keeps) arguments.insert(arguments.begin(), "--no-clobber");
      RivletProcess program(
          {.folder = folder.Path(), .arguments = arguments, .environment = environment});
      const ProgramRun run = program.Finish();
      if (keeps) {
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.errors, "rivlet: out.srt exists; it is left alone (--no-clobber)\n");
        EXPECT_EQ(ReadFileBytes(folder.File("out.srt")), "came meanwhile\n");
      } else {
        EXPECT_EQ(run.exit_code, 0) << run.errors;
        EXPECT_EQ(ReadFileBytes(folder.File("out.srt")), kSmallInputAsSubRip);
      }
      EXPECT_EQ(FileNames(folder.Path()), (std::set<std::string>{"in.sub", "out.srt"}));
    }
  }
}

struct FileState {
  fs::perms mode;
  ino_t inode;
  nlink_t links;
};

FileState StateOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  // The mask drops the file type and keeps the permission bits: 0100640 for a regular file becomes
  // 0640.
  return {static_cast<fs::perms>(info.st_mode & 07777), info.st_ino, info.st_nlink};
}

// How the output name reaches a file, and what must hold after a conversion.
TEST(AtomicOutput, LinksModesAndDevicesStayAsTheyWere) {
  // The run inherits the test's umask: a known one for the new file's mode.
  const mode_t umask_before = umask(027);
  struct Case {
    std::string name;
    std::function<void(const TempFolder&)> prepare;
    std::function<void(const TempFolder&)> check;
  };
  const std::vector<Case> cases = {
      {"new file: 0666 less the umask", [](const TempFolder&) {},
       [](const TempFolder& f) {
         EXPECT_EQ(StateOf(f.File("out.srt")).mode, static_cast<fs::perms>(0640));
         EXPECT_EQ(ReadFileBytes(f.File("out.srt")), kSmallInputAsSubRip);
       }},
      {"replaced file keeps its mode",
       [](const TempFolder& f) {
         WriteFileBytes(f.File("out.srt"), kEarlier);
         fs::permissions(f.File("out.srt"), static_cast<fs::perms>(0604));
       },
       [](const TempFolder& f) {
         EXPECT_EQ(StateOf(f.File("out.srt")).mode, static_cast<fs::perms>(0604));
         EXPECT_EQ(ReadFileBytes(f.File("out.srt")), kSmallInputAsSubRip);
       }},
      {"absolute symbolic link",
       [](const TempFolder& f) {
         WriteFileBytes(f.File("real.srt"), kEarlier);
         fs::create_symlink(f.File("real.srt"), f.File("out.srt"));
       },
       [](const TempFolder& f) {
         EXPECT_EQ(fs::read_symlink(f.File("out.srt")), f.File("real.srt"));
         EXPECT_EQ(ReadFileBytes(f.File("real.srt")), kSmallInputAsSubRip);
       }},
      {"relative links into another folder",
       [](const TempFolder& f) {
         fs::create_directories(f.File("a/b"));
         WriteFileBytes(f.File("a/b/real.srt"), kEarlier);
         fs::create_symlink("b/real.srt", f.File("a/link.srt"));
         fs::create_symlink("a/link.srt", f.File("out.srt"));
       },
       [](const TempFolder& f) {
         EXPECT_EQ(fs::read_symlink(f.File("out.srt")), "a/link.srt");
         EXPECT_EQ(fs::read_symlink(f.File("a/link.srt")), "b/real.srt");
         EXPECT_EQ(ReadFileBytes(f.File("a/b/real.srt")), kSmallInputAsSubRip);
         EXPECT_EQ(FileNames(f.File("a")), (std::set<std::string>{"b", "link.srt"}));
         EXPECT_EQ(FileNames(f.File("a/b")), std::set<std::string>{"real.srt"});
       }},
      {"dangling link creates its target",
       [](const TempFolder& f) {
         fs::create_directory(f.File("sub"));
         fs::create_symlink("sub/made.srt", f.File("out.srt"));
       },
       [](const TempFolder& f) {
         EXPECT_TRUE(fs::is_symlink(f.File("out.srt")));
         EXPECT_EQ(ReadFileBytes(f.File("sub/made.srt")), kSmallInputAsSubRip);
         EXPECT_EQ(StateOf(f.File("sub/made.srt")).mode, static_cast<fs::perms>(0640));
       }},
      {"second hard link: written in place",
       [](const TempFolder& f) {
         WriteFileBytes(f.File("out.srt"), kEarlier);
         fs::create_hard_link(f.File("out.srt"), f.File("other.srt"));
         WriteFileBytes(f.File("inode"), std::to_string(StateOf(f.File("out.srt")).inode));
       },
       [](const TempFolder& f) {
         EXPECT_EQ(ReadFileBytes(f.File("other.srt")), kSmallInputAsSubRip);
         EXPECT_EQ(ReadFileBytes(f.File("out.srt")), kSmallInputAsSubRip);
         EXPECT_EQ(StateOf(f.File("out.srt")).links, 2u);
         EXPECT_EQ(std::to_string(StateOf(f.File("out.srt")).inode),
                   ReadFileBytes(f.File("inode")));
       }},
      {"link to /dev/null",
       [](const TempFolder& f) { fs::create_symlink("/dev/null", f.File("out.srt")); },
       [](const TempFolder& f) {
         EXPECT_EQ(fs::read_symlink(f.File("out.srt")), "/dev/null");
         EXPECT_TRUE(fs::is_character_file("/dev/null"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    WriteFileBytes(folder.File("in.sub"), kSmallInput);
    c.prepare(folder);
    const ProgramRun run = RunRivletWithArguments(folder.Path(), BatchArguments("in.sub"));
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    c.check(folder);
    EXPECT_EQ(TemporaryFiles(folder.Path()), std::set<std::string>{});
  }
  umask(umask_before);
}

// Renaming needs only the folder's permission; the file's own still decides.
TEST(AtomicOutput, AnOutputTheUserMayNotWriteIsRefusedInAFolderTheyMay) {
  const uid_t user = UnprivilegedUser();
  if (!CanRunAsUser(user)) {
    GTEST_SKIP() << "running as root without the right to become user " << user
                 << ", so permissions cannot be tried";
  }
  TempFolder folder;
  WriteFileBytes(folder.File("in.sub"), kSmallInput);
  WriteFileBytes(folder.File("out.srt"), kEarlier);
  fs::permissions(folder.File("out.srt"), fs::perms::owner_read | fs::perms::others_read);
  fs::permissions(folder.Path(), fs::perms::all);
  RivletProcess program(
      {.folder = folder.Path(), .arguments = BatchArguments("in.sub"), .user = user});
  const ProgramRun run = program.Finish();
  EXPECT_EQ(run.exit_code, 1) << run.errors;
  EXPECT_EQ(run.errors, "rivlet: out.srt: Permission denied\n");
  EXPECT_EQ(ReadFileBytes(folder.File("out.srt")), kEarlier);
  EXPECT_EQ(FileNames(folder.Path()), (std::set<std::string>{"in.sub", "out.srt"}));
  fs::permissions(folder.Path(), fs::perms::owner_all);
}

}  // namespace
