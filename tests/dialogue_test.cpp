#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "formats/convert.h"
#include "formats/formats.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

using namespace std::string_literals;

// What is on the screen before the first answer; the expected transcripts below continue from here
// with the name typed.
constexpr std::string_view kScreenStart =
    "Start Conversion Exit\n Rivlet 1.4\n  ======================\n\nInput File: ";
constexpr std::string_view kInputEnded = "The input ended before the dialogue was finished.\n";
constexpr std::string_view kCues = "{25}{50}Hello|World\r\n{75}{100}Bye";
// kCues at 25 frames per second, as SubRip.
constexpr std::string_view kCuesAsSubRip =
    "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\nWorld\r\n\r\n"
    "2\r\n00:00:03,000 --> 00:00:04,000\r\nBye\r\n\r\n";
// From entry 1 down to SubRip, entry 8.
const std::string kDownToSubRip(7, 'P');

std::string Repeated(std::string_view text, int times) {
  // Takes text and not a character, since a box-drawing sign is several bytes long in UTF-8.
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The last line of a transcript that ends in a line end.
std::string LastLine(std::string_view transcript) {
  // Drops the closing line end, so that the search finds the one before the last line. With no
  // other line end rfind gives npos, and npos + 1 is 0, which yields the whole text.
  transcript.remove_suffix(transcript.empty() ? 0 : 1);
  return std::string(transcript.substr(transcript.rfind('\n') + 1));
}

// GoogleTest builds a new fixture for each test, so every test starts with its own folder holding
// only sample.sub.
class DialogueTest : public testing::Test {
 protected:
  DialogueTest() { WriteFileBytes(folder_.File("sample.sub"), kCues); }

  ProgramRun Run(std::string_view input) { return RunRivlet(folder_.Path(), input); }
  // Up to the menu with the sample, 25 frames per second and the output name "out".
  ProgramRun RunMenu(std::string_view keys) {
    return Run("sample.sub\n25\nout\n" + std::string(keys));
  }

  TempFolder folder_;
};

TEST_F(DialogueTest, TranscriptShowsTheWholeScreenInOrder) {
  std::string expected = std::string(kScreenStart) +
                         "sample.sub\nInput File FPS: 25\nOutput File: out\n" + Repeated("═", 38) +
                         "\n" + Repeated("═", 38) + "\n" + Repeated("║\n", 44) + "╔ ╗\n╚ ╝\n";
  for (const Format* format : MenuFormats()) expected += std::string(format->label) + "\n";
  expected += std::string(MenuFormats()[0]->label) + "\n";
  const ProgramRun run = RunMenu("e");
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(FileNames(folder_.Path()), std::set<std::string>{"sample.sub"});
}

TEST_F(DialogueTest, InputMustBeARegularFileUnderTheNameAsTyped) {
  std::filesystem::create_directory(folder_.File("folder.sub"));
  std::filesystem::create_directory(folder_.File("bin"));
  WriteFileBytes(folder_.File("bin/elsewhere.sub"), kCues);
  // The search path includes the folder that holds elsewhere.sub, yet the file must not be found
  // there. The other names fail by being absent, a folder, empty, or different in case or by a
  // trailing space.
  const std::string path_variable = folder_.File("bin") + ":" + folder_.Path().string();
  for (const std::string name :
       {"missing.sub", "folder.sub", "elsewhere.sub", "", "Sample.sub", "sample.sub "}) {
    const ProgramRun run = RunRivlet(folder_.Path(), name + "\n", &path_variable);
    EXPECT_EQ(run.output, std::string(kScreenStart) + name + "\nFile Not Found\n") << name;
    EXPECT_EQ(run.exit_code, 1) << name;
    EXPECT_EQ(FileNames(folder_.Path()), (std::set<std::string>{"sample.sub", "folder.sub", "bin"}));
  }
}

TEST_F(DialogueTest, RefusesAFileThatIsNotMicroDvdWithoutALineEnd) {
  WriteFileBytes(folder_.File("notes.txt"), "Dear diary\r\nnothing happened\r\n");
  // The rate and the name are typed as well, but the file is checked before they are asked for, so
  // the transcript stops at the message.
  const ProgramRun run = Run("notes.txt\n25\nout\ns");
  EXPECT_EQ(run.output,
            std::string(kScreenStart) + "notes.txt\nThis is not a MicroDVD (*.SUB) File");
  EXPECT_EQ(run.exit_code, 1);
}

TEST_F(DialogueTest, FrameRateOfWrongSyntaxEndsWithRuntimeError106) {
  // The rate is the first word of the line and has to be a number as a whole, so "25fps" fails
  // where "25 fps" would not. The message names that word only, without " more".
  for (const std::string rate : {"abc", "25fps", "1,5", "--1", "e5", "0x19", "inf"}) {
    const ProgramRun run = Run("sample.sub\n" + rate + " more\nout\ns");
    EXPECT_TRUE(EndsWith(run.output,
                         "Input File FPS: " + rate + " more\nRuntime error 106 at 0003:0010.\n"))
        << run.output;
    EXPECT_EQ(run.errors, "rivlet: " + rate + ": invalid numeric format\n");
    EXPECT_EQ(run.exit_code, 106) << rate;
    EXPECT_EQ(FileNames(folder_.Path()), std::set<std::string>{"sample.sub"});
  }
}

TEST_F(DialogueTest, RefusesAFrameRateThatIsNotAPositiveFiniteNumber) {
  // All of these are well-formed numbers, so they end with code 1 and not 106. "1e999" is too
  // large for a double and "1e-999" too small, which leaves nothing usable as a rate.
  for (const std::string rate : {"0", "-25", "-0", "0.0e5", "1e999", "-1e999", "1e-999"}) {
    const ProgramRun run = Run("sample.sub\n" + rate + "\nout\n" + kDownToSubRip + "s");
    EXPECT_TRUE(EndsWith(
        run.output, "Input File FPS: " + rate + "\nThe frame rate must be a positive number.\n"))
        << run.output;
    EXPECT_EQ(run.exit_code, 1) << rate;
    EXPECT_EQ(FileNames(folder_.Path()), std::set<std::string>{"sample.sub"});
  }
}

TEST_F(DialogueTest, FrameRateSkipsBlankLinesAndDiscardsTheRestOfItsLine) {
  struct RateCase {
    std::string typed;
    std::string first_time_line;
  };
  // The first cue runs from frame 25 to 50: one to two seconds at 25 frames per second, half a
  // second to one at 50, two to four at 12.5.
  const std::vector<RateCase> cases = {
      {"25 frames per second", "00:00:01,000 --> 00:00:02,000"},
      {"\n   \n  50", "00:00:00,500 --> 00:00:01,000"},
      {"2.5E1", "00:00:01,000 --> 00:00:02,000"},
      {".5e2", "00:00:00,500 --> 00:00:01,000"},
      {"+12.5", "00:00:02,000 --> 00:00:04,000"},
  };
  for (const RateCase& c : cases) {
    const ProgramRun run = Run("sample.sub\n" + c.typed + "\nout\n" + kDownToSubRip + "s");
    ASSERT_EQ(run.exit_code, 0) << c.typed << run.output;
    // Skips the three bytes of "1\r\n", the cue number, to reach the time line.
    EXPECT_EQ(ReadFileBytes(folder_.File("out.Srt")).substr(3, c.first_time_line.size()),
              c.first_time_line)
        << c.typed;
  }
}

TEST_F(DialogueTest, ConvertsTheHighlightedEntryIntoTheNamedFile) {
  const ProgramRun run = RunMenu(kDownToSubRip + "s");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_TRUE(EndsWith(run.output, "SubRip (*.SRT)\nConversion finished: out.Srt written.\n"))
      << run.output;
  EXPECT_EQ(ReadFileBytes(folder_.File("out.Srt")), kCuesAsSubRip);
  EXPECT_EQ(FileNames(folder_.Path()), (std::set<std::string>{"sample.sub", "out.Srt"}));
}

TEST_F(DialogueTest, EveryStartKeyConverts) {
  // The "s" suffix makes a std::string of the whole literal; as a plain C string it would end at
  // its first zero byte.
  const std::vector<std::string> keys = {
      kDownToSubRip + "S",
      Repeated("\x1b[B", 7) + "\x1b[3~",            // Delete
      Repeated("\0P"s, 7) + "\0S"s,                 // Delete as zero and scan code
      Repeated("\x1bOB", 7) + "\x1b[1;5D",          // Ctrl+Left
      kDownToSubRip + "\x1b[1;5C\x1b[Dxp\x1b[6~s",  // Ctrl+Right, Left, Page Down do nothing
  };
  for (const std::string& key_sequence : keys) {
    // Without this a key that did nothing would pass on the file of the round before.
    std::filesystem::remove(folder_.File("out.Srt"));
    const ProgramRun run = RunMenu(key_sequence);
    EXPECT_EQ(run.exit_code, 0) << testing::PrintToString(key_sequence);
    EXPECT_EQ(ReadFileBytes(folder_.File("out.Srt")), kCuesAsSubRip);
  }
}

TEST_F(DialogueTest, NamesReachTheWriterAsTyped) {
  WriteFileBytes(folder_.File("My Film.sub"), kCues);
  // The leading space belongs to the name, and ".Srt" is added behind ".txt" instead of replacing
  // it.
  const ProgramRun run = Run("My Film.sub\n25\n Out Name.txt\n" + kDownToSubRip + "s");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(ReadFileBytes(folder_.File(" Out Name.txt.Srt")), kCuesAsSubRip);
  EXPECT_TRUE(EndsWith(run.output, "Conversion finished:  Out Name.txt.Srt written.\n"));
}

TEST_F(DialogueTest, BarMovesWithPAndHAndTheArrowsAndStopsAtBothEnds) {
  const auto formats = MenuFormats();
  struct MoveCase {
    std::string keys;
    std::size_t entry;  // from 0
  };
  const std::vector<MoveCase> cases = {
      {"P", 1},
      {"PPH", 1},
      {"ph\0h\0p"s, 0},
      {"\x1b[B", 1},
      {"\x1bOB\x1bOB\x1bOA", 1},
      {"\0P\0P\0P\0H"s, 2},
      {"\x1b[1;2B", 1},
      {std::string(21, 'P'), 21},
      {std::string(30, 'P'), 21},
      {std::string(30, 'P') + "H", 20},
  };
  for (const MoveCase& c : cases) {
    const ProgramRun run = RunMenu(c.keys + "e");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(LastLine(run.output), formats[c.entry]->label) << testing::PrintToString(c.keys);
  }
  // At the ends nothing is redrawn at all.
  EXPECT_EQ(RunMenu("HHe").output, RunMenu("e").output);
  EXPECT_EQ(RunMenu(std::string(21, 'P') + "PPe").output,
            RunMenu(std::string(21, 'P') + "e").output);
}

TEST_F(DialogueTest, EveryExitKeyEndsWithCode1AndNoClosingLine) {
  for (const std::string& keys : {"e"s, "E"s, "\0e"s, "\x1b[19;5~"s, "\x1b[19^"s}) {
    // The "s" after the exit key must not start a conversion. The transcript ends with the last
    // label of the list and then the first entry, as the bar has not moved.
    const ProgramRun run = RunMenu(keys + "s");
    EXPECT_EQ(run.exit_code, 1) << testing::PrintToString(keys);
    EXPECT_TRUE(EndsWith(run.output, "Custom Subtitle Format (*.XXX)\nDVDSubtitle (*.SUB)\n"))
        << testing::PrintToString(keys);
    EXPECT_EQ(FileNames(folder_.Path()), std::set<std::string>{"sample.sub"});
  }
}

TEST_F(DialogueTest, LineEditingKeysShapeTheAnswers) {
  // Ctrl+A and Escape clear, Backspace, Delete and Ctrl+S remove, other control keys do nothing.
  const std::string input_name =
      "junk\x01xyz\x1bsamX\x08ple.suXY\x7f\x13\x02"
      "b";
  // Ctrl+D twice brings back "25", Ctrl+F the rest of "25.0 fps" after "25-"; Left types "K".
  const std::string output_name = "\x04\x04-\x06\x1b[D";
  const ProgramRun run =
      Run(input_name + "\n25.0 fps\n" + output_name + "\n" + kDownToSubRip + "s");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("Input File: sample.sub\nInput File FPS: 25.0 fps\n"
                            "Output File: 25-0 fpsK\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(ReadFileBytes(folder_.File("25-0 fpsK.Srt")), kCuesAsSubRip);
}

TEST_F(DialogueTest, EnterIsCrLfOrCrLfAndNeverCountsTwice) {
  // If CR LF counted as two Enters, the LF after the rate would answer the next question with an
  // empty output name.
  for (const std::string line_end : {"\n", "\r", "\r\n"}) {
    std::filesystem::remove(folder_.File("out.Srt"));
    const ProgramRun run =
        Run("sample.sub" + line_end + "25" + line_end + "out" + line_end + kDownToSubRip + "s");
    EXPECT_EQ(run.exit_code, 0) << testing::PrintToString(line_end);
    EXPECT_EQ(FileNames(folder_.Path()), (std::set<std::string>{"sample.sub", "out.Srt"}))
        << testing::PrintToString(line_end);
  }
}

TEST_F(DialogueTest, EndOfInputAtAnyPromptEndsWithCode1) {
  // The input stops in each question, in the menu, and in the middle of a key: after a lone
  // Escape, inside an escape sequence, and after a zero byte whose scan code never comes.
  for (const std::string& input : {""s, "sampl"s, "sample.sub\n"s, "sample.sub\n\n  \n"s,
                                   "sample.sub\n25"s, "sample.sub\n25\n"s, "sample.sub\n25\nout\n"s,
                                   "sample.sub\n25\nout\nPPHx"s, "sample.sub\n25\nout\n\x1b"s,
                                   "sample.sub\n25\nout\n\x1b[1;"s, "sample.sub\n25\nout\n\0"s}) {
    const ProgramRun run = Run(input);
    EXPECT_EQ(run.exit_code, 1) << testing::PrintToString(input);
    EXPECT_TRUE(EndsWith(run.output, "\n" + std::string(kInputEnded)))
        << testing::PrintToString(input) << run.output;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(FileNames(folder_.Path()), std::set<std::string>{"sample.sub"});
    EXPECT_EQ(ReadFileBytes(folder_.File("sample.sub")), kCues);
  }
}

TEST_F(DialogueTest, FailureToCreateTheOutputIsARuntimeErrorReport) {
  std::filesystem::create_directory(folder_.File("taken.Srt"));
  struct CreateCase {
    std::string output_base_name;
    int number;
    std::string reason;
  };
  // A missing folder and a file used as a folder both give number 3; a folder that already bears
  // the output name gives 5. The number is also the exit code, while the system's reason goes to
  // the error stream.
  const std::vector<CreateCase> cases = {
      {"no such folder/out", 3, "No such file or directory"},
      {"taken", 5, "Is a directory"},
      {"sample.sub/out", 3, "Not a directory"},
  };
  for (const CreateCase& c : cases) {
    const ProgramRun run =
        Run("sample.sub\n25\n" + c.output_base_name + "\n" + kDownToSubRip + "s");
    EXPECT_EQ(run.exit_code, c.number) << c.output_base_name;
    EXPECT_TRUE(EndsWith(run.output, "SubRip (*.SRT)\nRuntime error " + std::to_string(c.number) +
                                         " at 0002:0010.\n"))
        << run.output;
    EXPECT_EQ(run.errors, "rivlet: " + c.output_base_name + ".Srt: " + c.reason + "\n");
    // Nothing may be left over from the attempt, neither beside the input nor, by the next check,
    // inside the folder taken.Srt.
    EXPECT_EQ(FileNames(folder_.Path()), (std::set<std::string>{"sample.sub", "taken.Srt"}));
    EXPECT_TRUE(std::filesystem::is_empty(folder_.File("taken.Srt")));
    EXPECT_EQ(ReadFileBytes(folder_.File("sample.sub")), kCues);
  }
}

}  // namespace
