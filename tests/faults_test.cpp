// Hostile surroundings for the real binary: a full disk, names that lead
// nowhere or back to the input, inputs that cannot be read or vanish, a
// standard input or output that fails. Whatever happens, the input stays as it
// was and no failure ends with exit code 0.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "formats/convert.h"
#include "formats/formats.h"
#include "support/program_run.h"
#include "support/rivlet_process.h"
#include "support/temp_folder.h"
#include "support/writer_output.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCues = "{25}{50}Hello|World\r\n{75}{100}Bye";
// kCues at 25 frames per second, as SubRip.
constexpr std::string_view kCuesAsSubRip =
    "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\nWorld\r\n\r\n"
    "2\r\n00:00:03,000 --> 00:00:04,000\r\nBye\r\n\r\n";
constexpr std::string_view kMenuShown = "Custom Subtitle Format (*.XXX)\nDVDSubtitle (*.SUB)\n";
constexpr std::string_view kInputEnded = "The input ended before the dialogue was finished.\n";
const std::string kDownToSubRip(7, 'P');
constexpr fs::perms kReadAndSearch = fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec;
// The answers of the custom format's own dialogue, after its menu entry is started.
constexpr std::string_view kCustomAnswers = "y#Head\rBEGIN\r<START> <TEXT>\rEND\rf\r/\r";

// The keys from the menu's first entry to the start of entry (counted from 0),
// with the custom format's answers when that is the one.
std::string KeysToStart(std::size_t entry) {
  std::string keys = std::string(entry, 'P') + "s";
  if (entry + 1 == MenuFormats().size()) keys += kCustomAnswers;
  return keys;
}

void ExpectRuntimeErrorReport(const ProgramRun& run, int number, std::string_view location,
                              std::string_view file, std::string_view reason) {
  EXPECT_EQ(run.exit_code, number) << run.output << run.errors;
  EXPECT_TRUE(run.output.ends_with("\nRuntime error " + std::to_string(number) + " at " +
                                   std::string(location) + ".\n"))
      << run.output;
  EXPECT_EQ(run.errors, "rivlet: " + std::string(file) + ": " + std::string(reason) + "\n");
  EXPECT_EQ(run.output.find("Conversion finished"), std::string::npos);
}

class FaultsTest : public testing::Test {
 protected:
  FaultsTest() { WriteFileBytes(folder_.File("sample.sub"), kCues); }
  ~FaultsTest() override { EXPECT_EQ(ReadFileBytes(folder_.File("sample.sub")), kCues); }

  // Up to the menu with the sample, 25 frames per second and the output name given.
  ProgramRun RunMenu(std::string_view output_name, std::string_view keys) {
    return RunRivlet(folder_.Path(),
                     "sample.sub\r25\r" + std::string(output_name) + "\r" + std::string(keys));
  }

  TempFolder folder_;
};

TEST_F(FaultsTest, AFullDiskIsAWriteErrorInEveryFormat) {
  const auto formats = MenuFormats();
  for (std::size_t entry = 0; entry < formats.size(); ++entry) {
    const std::string output_name = "full" + std::string(formats[entry]->extension);
    fs::remove(folder_.File(output_name));
    fs::create_symlink("/dev/full", folder_.File(output_name));
    const ProgramRun run = RunMenu("full", KeysToStart(entry));
    SCOPED_TRACE(formats[entry]->label);
    ExpectRuntimeErrorReport(run, 101, "0002:0020", output_name, "No space left on device");
  }
}

// The output outgrows the writer's buffer, so the disk is found full while
// cues are still being converted, not only when the file is closed.
TEST_F(FaultsTest, AFullDiskPartWayThroughALargeOutputIsAWriteError) {
  std::string many_cues;
  for (int cue = 0; cue < 40000; ++cue) {
    many_cues += "{1000}{2000}A line of some length|and more\r\n";
  }
  WriteFileBytes(folder_.File("many.sub"), many_cues);
  fs::create_symlink("/dev/full", folder_.File("full.Srt"));
  const ProgramRun run = RunRivlet(folder_.Path(), "many.sub\r25\rfull\r" + kDownToSubRip + "s");
  ExpectRuntimeErrorReport(run, 101, "0002:0020", "full.Srt", "No space left on device");
  EXPECT_EQ(ReadFileBytes(folder_.File("many.sub")), many_cues);
}

// An input that the program may not read, an output folder or an output file
// that it may not write: as an unprivileged user, since root may do all of it.
TEST_F(FaultsTest, WhatTheUserMayNotTouchIsAccessDenied) {
  const uid_t user = UnprivilegedUser();
  if (!CanRunAsUser(user)) {
    GTEST_SKIP() << "the program cannot be started as user " << user
                 << " (no right to change ids, or a temporary folder that user cannot reach),"
                 << " so permissions cannot be tried";
  }
  struct Case {
    std::string name;
    std::function<void(const TempFolder&)> prepare;
    std::string keys;
    int number;
    std::string location;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"input without read permission",
       [](const TempFolder& f) {
         WriteFileBytes(f.File("locked.sub"), kCues);
         fs::permissions(f.File("locked.sub"), fs::perms::none);
       },
       "locked.sub\r25\rout\rs", 5, "0001:0010", "locked.sub"},
      {"output folder without write permission", [](const TempFolder&) {},
       "sample.sub\r25\rout\r" + kDownToSubRip + "s", 5, "0002:0010", "out.Srt"},
      {"existing output file without write permission",
       [](const TempFolder& f) {
         WriteFileBytes(f.File("out.Srt"), "old\r\n");
         fs::permissions(f.File("out.Srt"), fs::perms::owner_read | fs::perms::others_read);
       },
       "sample.sub\r25\rout\r" + kDownToSubRip + "s", 5, "0002:0010", "out.Srt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    WriteFileBytes(folder.File("sample.sub"), kCues);
    c.prepare(folder);
    // Anyone may look into the folder; no one but root may write to it.
    fs::permissions(folder.Path(), kReadAndSearch);
    const std::set<std::string> names_before = FileNames(folder.Path());
    RivletProcess program({.folder = folder.Path(), .user = user});
    program.Send(c.keys);
    const ProgramRun run = program.Finish();
    ExpectRuntimeErrorReport(run, c.number, c.location, c.file, "Permission denied");
    EXPECT_EQ(ReadFileBytes(folder.File("sample.sub")), kCues);
    EXPECT_EQ(FileNames(folder.Path()), names_before);
    fs::permissions(folder.Path(), fs::perms::owner_all);
  }
}

// /proc/self/mem is a regular file that opens well and fails on the first read.
TEST_F(FaultsTest, AReadThatFailsIsAReadError) {
  if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem to fail a read with";
  const ProgramRun run = RunRivlet(folder_.Path(), "/proc/self/mem\r25\rout\rs");
  ExpectRuntimeErrorReport(run, 100, "0001:0020", "/proc/self/mem", "Input/output error");
  EXPECT_EQ(FileNames(folder_.Path()), std::set<std::string>{"sample.sub"});
}

// The name passed the tests of the dialogue, which opened the file; by the time
// the conversion starts, something else (or nothing) is there. The file opened
// is converted all the same.
TEST_F(FaultsTest, AnInputThatGoesAwayWhileTheMenuIsShownIsConvertedAsOpened) {
  struct Case {
    std::string name;
    std::function<void(const TempFolder&)> take_away;
  };
  const auto move_aside = [](const TempFolder& f) {
    fs::rename(f.File("films/film.sub"), f.File("kept.sub"));
  };
  const std::vector<Case> cases = {
      {"file removed", move_aside},
      {"its folder removed",
       [&](const TempFolder& f) {
         move_aside(f);
         fs::remove(f.File("films"));
       }},
      {"replaced by a folder",
       [&](const TempFolder& f) {
         move_aside(f);
         fs::create_directory(f.File("films/film.sub"));
       }},
      {"replaced by a FIFO",
       [&](const TempFolder& f) {
         move_aside(f);
         ASSERT_EQ(mkfifo(f.File("films/film.sub").c_str(), 0600), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    fs::create_directory(folder.File("films"));
    WriteFileBytes(folder.File("films/film.sub"), kCues);
    RivletProcess program({.folder = folder.Path()});
    program.Send("films/film.sub\r25\rout\r");
    ASSERT_TRUE(program.WaitForOutputEnding(kMenuShown));
    c.take_away(folder);
    program.Send("s");
    const ProgramRun run = program.Finish();
    EXPECT_EQ(run.exit_code, 0) << run.output << run.errors;
    EXPECT_EQ(ReadFileBytes(folder.File("out.Sub")), ConvertWith("DVDSubtitle (*.SUB)", kCues, 25));
    EXPECT_EQ(ReadFileBytes(folder.File("kept.sub")), kCues);
  }
}

TEST_F(FaultsTest, AnInputThatIsNotARegularFileIsNotFound) {
  ASSERT_EQ(mkfifo(folder_.File("pipe.sub").c_str(), 0600), 0);
  fs::create_symlink("pipe.sub", folder_.File("to_pipe.sub"));
  fs::create_symlink("/dev/zero", folder_.File("zero.sub"));
  const std::set<std::string> names_before = FileNames(folder_.Path());
  for (const std::string name : {"pipe.sub", "to_pipe.sub", "/dev/null", "/dev/zero", "zero.sub"}) {
    const ProgramRun run = RunRivlet(folder_.Path(), name + "\r25\rout\rs");
    EXPECT_EQ(run.exit_code, 1) << name;
    EXPECT_TRUE(run.output.ends_with("Input File: " + name + "\nFile Not Found\n"))
        << name << run.output;
    EXPECT_EQ(run.errors, "") << name;
    EXPECT_EQ(FileNames(folder_.Path()), names_before) << name;
  }
}

TEST_F(FaultsTest, TheInputIsNeverTheOutputWhateverItsName) {
  struct Case {
    std::string name;
    std::function<void(const TempFolder&)> prepare;
    std::string output_base_name;
  };
  // DVDSubtitle, the first entry, writes ".Sub".
  const std::vector<Case> cases = {
      {"same name", [](const TempFolder&) {}, "film"},
      {"symbolic link",
       [](const TempFolder& f) { fs::create_symlink("film.Sub", f.File("alias.Sub")); }, "alias"},
      {"symbolic link to a symbolic link",
       [](const TempFolder& f) {
         fs::create_symlink("film.Sub", f.File("first.Sub"));
         fs::create_symlink("first.Sub", f.File("alias.Sub"));
       },
       "alias"},
      {"hard link",
       [](const TempFolder& f) { fs::create_hard_link(f.File("film.Sub"), f.File("alias.Sub")); },
       "alias"},
      {"another path", [](const TempFolder& f) { fs::create_symlink(".", f.File("here")); },
       "here/./film"},
      {"absolute path", [](const TempFolder&) {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    WriteFileBytes(folder.File("film.Sub"), kCues);
    c.prepare(folder);
    const std::string output_base_name =
        c.output_base_name.empty() ? folder.File("film") : c.output_base_name;
    const std::set<std::string> names_before = FileNames(folder.Path());
    const ProgramRun run = RunRivlet(folder.Path(), "film.Sub\r25\r" + output_base_name + "\rs");
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_TRUE(run.output.ends_with("\nThe output file " + output_base_name +
                                     ".Sub is the input file film.Sub; nothing was written.\n"))
        << run.output;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(ReadFileBytes(folder.File("film.Sub")), kCues);
    EXPECT_EQ(FileNames(folder.Path()), names_before);
  }
}

// The main dialogue's prompts are tried in the dialogue tests; these are the
// custom format's, asked after its output file exists. A new output is made
// whole or not at all; one written in place (here: with a second hard link)
// keeps what was written.
TEST_F(FaultsTest, EndOfInputAtEveryPromptOfTheCustomFormat) {
  struct Case {
    std::string answers;
    bool output_created;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"", false, ""},
      {"y", true, ""},
      {"y#He", true, ""},
      {"y#Head\r", true, "#Head\r\n"},
      {"y#Head\rBEGIN\r<START>", true, "#Head\r\n"},
      {"y#Head\rBEGIN\r<START> <TEXT>\r", true, "#Head\r\n"},
      {"y#Head\rBEGIN\r<START> <TEXT>\rEND\r", true, "#Head\r\n"},
      {"y#Head\rBEGIN\r<START> <TEXT>\rEND\rt", true, "#Head\r\n"},
      {"y#Head\rBEGIN\r<START> <TEXT>\rEND\rthh:mm", true, "#Head\r\n"},
      {"y#Head\rBEGIN\r<START> <TEXT>\rEND\rthh:mm:ss\r", true, "#Head\r\n"},
      {"y#Head\rBEGIN\r<START> <TEXT>\rEND\rf", true, "#Head\r\n"},
      {"y#Head\rBEGIN\r<START> <TEXT>\rEND\rf/", true, "#Head\r\n"},
  };
  for (const Case& c : cases) {
    for (const bool in_place : {false, true}) {
      SCOPED_TRACE(testing::PrintToString(c.answers) + (in_place ? ", in place" : ", new"));
      fs::remove(folder_.File("out.txt"));
      fs::remove(folder_.File("out link.txt"));
      if (in_place) {
        WriteFileBytes(folder_.File("out.txt"), "earlier");
        fs::create_hard_link(folder_.File("out.txt"), folder_.File("out link.txt"));
      }
      const ProgramRun run = RunMenu("out", std::string(21, 'P') + "s" + c.answers);
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_TRUE(run.output.ends_with(kInputEnded)) << run.output;
      EXPECT_EQ(run.errors, "");
      if (in_place) {
        EXPECT_EQ(ReadFileBytes(folder_.File("out.txt")), c.output_created ? c.output : "earlier");
      } else {
        EXPECT_EQ(FileNames(folder_.Path()), std::set<std::string>{"sample.sub"});
      }
    }
  }
}

// The exit code tells of the output file: a screen that could not be shown
// does not undo a good conversion, but it is told on standard error.
TEST_F(FaultsTest, AStandardOutputThatFailsIsToldButTheFileDecidesTheExitCode) {
  struct Case {
    std::string name;
    ProcessSetup setup;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"full", {.folder = folder_.Path(), .output_file = "/dev/full"}, "No space left on device"},
      {"closed", {.folder = folder_.Path(), .output_closed = true}, "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(folder_.File("out.Srt"));
    RivletProcess converting(c.setup);
    converting.Send("sample.sub\r25\rout\r" + kDownToSubRip + "s");
    const ProgramRun converted = converting.Finish();
    EXPECT_EQ(converted.exit_code, 0);
    EXPECT_EQ(converted.errors, "rivlet: standard output: " + c.reason + "\n");
    EXPECT_EQ(ReadFileBytes(folder_.File("out.Srt")), kCuesAsSubRip);

    fs::remove(folder_.File("full.Srt"));
    fs::create_symlink("/dev/full", folder_.File("full.Srt"));
    RivletProcess failing(c.setup);
    failing.Send("sample.sub\r25\rfull\r" + kDownToSubRip + "s");
    const ProgramRun failed = failing.Finish();
    EXPECT_EQ(failed.exit_code, 101);
    EXPECT_EQ(
        failed.errors,
        "rivlet: full.Srt: No space left on device\nrivlet: standard output: " + c.reason + "\n");
  }
}

}  // namespace
