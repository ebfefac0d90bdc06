#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

using Arguments = std::vector<std::string>;

// Two cues at 25 frames per second, and the same as SubRip.
constexpr std::string_view kCues = "{25}{50}Hello|World\r\n{75}{100}Bye";
constexpr std::string_view kCuesAsSubRip =
    "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\nWorld\r\n\r\n"
    "2\r\n00:00:03,000 --> 00:00:04,000\r\nBye\r\n\r\n";
// The same cues at 50 frames per second.
constexpr std::string_view kCuesAt50AsSubRip =
    "1\r\n00:00:00,500 --> 00:00:01,000\r\nHello\r\nWorld\r\n\r\n"
    "2\r\n00:00:01,500 --> 00:00:02,000\r\nBye\r\n\r\n";

class BatchOptionsTest : public testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so ep01.sub is written afresh every time.
  BatchOptionsTest() { WriteFileBytes(folder_.File("ep01.sub"), kCues); }

  ProgramRun Run(const Arguments& arguments, std::string_view standard_input = {}) {
    return RunRivletWithArguments(folder_.Path(), arguments, standard_input);
  }
  std::string Bytes(std::string_view name) { return ReadFileBytes(folder_.File(name)); }

  TempFolder folder_;
};

// Some values are good in themselves and refused only in their combination: --to-fps 30 with srt,
// -d with standard input, and standard input named twice.
TEST_F(BatchOptionsTest, BadOptionValuesAreUsageErrorsBeforeAnythingIsRead) {
  const std::vector<Arguments> cases = {
      {"-f", "srt", "-r", "25", "--shift", "soon", "ep01.sub"},
      {"-f", "srt", "-r", "25", "--shift=1:5:00", "ep01.sub"},
      {"-f", "srt", "-r", "25", "--styles", "bold", "ep01.sub"},
      {"-f", "srt", "-r", "25", "--from-encoding", "klingon-8", "ep01.sub"},
      {"-f", "srt", "-r", "25", "--to-encoding", "klingon-8", "ep01.sub"},
      {"-f", "srt", "-r", "25", "--to-fps", "30", "ep01.sub"},
      {"-f", "macsub", "--to-fps", "fast", "ep01.sub"},
      {"-f", "srt", "-r", "25", "-d", ".", "-"},
      {"-f", "srt", "-r", "25", "-", "-"},
  };
  const std::set<std::string> files_before = FileNames(folder_.Path());
  for (const Arguments& arguments : cases) {
    // A bad stream on standard input would fail as well: it is never read.
    const ProgramRun run = Run(arguments, "not subtitles");
    EXPECT_EQ(run.exit_code, 2) << Shown(arguments);
    EXPECT_EQ(run.output, "") << Shown(arguments);
    EXPECT_TRUE(run.errors.ends_with("Usage: rivlet [OPTIONS] INPUT...  (rivlet --help lists "
                                     "the options)\n"))
        << Shown(arguments) << run.errors;
    EXPECT_EQ(FileNames(folder_.Path()), files_before) << Shown(arguments);
  }
}

TEST_F(BatchOptionsTest, AnInputThatFailsIsExitCode1AndTheOthersAreConverted) {
  WriteFileBytes(folder_.File("rated.sub"), "{1}{1}25\r\n" + std::string(kCues));
  WriteFileBytes(folder_.File("prose.sub"), "Dear diary\r\nnothing happened\r\n");
  struct Case {
    Arguments arguments;
    std::string error_line;
  };
  const std::vector<Case> cases = {
      {{"-f", "srt", "ep01.sub", "rated.sub"},
       "ep01.sub: no frame rate: give -r RATE (the file has no first line {1}{1}RATE)"},
      {{"-f", "srt", "-r", "25", "prose.sub", "rated.sub"},
       "prose.sub: not a subtitle format Rivlet reads (--from NAME forces one)"},
      {{"-f", "srt", "-r", "25", "missing.sub", "rated.sub"}, "missing.sub: file not found"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(folder_.File("rated.srt"));
    const ProgramRun run = Run(c.arguments);
    EXPECT_EQ(run.exit_code, 1) << Shown(c.arguments);
    EXPECT_EQ(run.errors, "rivlet: " + c.error_line + "\n") << Shown(c.arguments);
    EXPECT_EQ(Bytes("rated.srt"), kCuesAsSubRip) << Shown(c.arguments);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.File("ep01.srt")));
}

TEST_F(BatchOptionsTest, TheFrameRateLineGivesTheRateIsNoCueAndADifferingRateWinsWithAWarning) {
  struct Case {
    std::string first_line;
    Arguments options;
    std::string_view subrip;
    std::string warning;
  };
  // Rates are compared as numbers: 25.0 agrees with 25 and gives no warning. At 50 frames per
  // second frame 25 falls at half a second instead of a whole one, so the output tells which rate
  // was used.
  const std::vector<Case> cases = {
      {"{1}{1}25", {}, kCuesAsSubRip, ""},
      {"{0}{0}50.000", {}, kCuesAt50AsSubRip, ""},
      {"{1}{1}25", {"-r", "25.0"}, kCuesAsSubRip, ""},
      {"{1}{1}25 ", {"-r", "50"}, kCuesAt50AsSubRip,
       "rivlet: in.sub: the first line declares 25 frames per second; -r 50 is used\n"},
      {"{1}{1}23.976", {"-r", "25"}, kCuesAsSubRip,
       "rivlet: in.sub: the first line declares 23.976 frames per second; -r 25 is used\n"},
  };
  for (const Case& c : cases) {
    WriteFileBytes(folder_.File("in.sub"), c.first_line + "\r\n" + std::string(kCues));
    Arguments arguments = {"-f", "srt", "-o", "-", "in.sub"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.exit_code, 0) << c.first_line << run.errors;
    EXPECT_EQ(run.output, c.subrip) << Shown(arguments);
    EXPECT_EQ(run.errors, c.warning) << Shown(arguments);
  }
}

TEST_F(BatchOptionsTest, OnlyAPositiveDecimalRateOnTheFirstLineIsAFrameRateLine) {
  // A format that copies frames shows whether the first line became a cue.
  const auto macsub_of = [this](const std::string& input) {
    WriteFileBytes(folder_.File("in.sub"), input);
    const ProgramRun run = Run({"-f", "macsub", "-o", "-", "in.sub"});
    EXPECT_EQ(run.exit_code, 0) << input << run.errors;
    return run.output;
  };
  const std::string alone = macsub_of("{25}{50}Hi");
  // A line taken as the frame rate leaves no trace, so the output equals that of the cue alone.
  for (const std::string line : {"{1}{1}25", "{0}{0}29.97", "{1}{1}23.976\t", "{1}{1}25."}) {
    EXPECT_EQ(macsub_of(line + "\r\n{25}{50}Hi"), alone) << line;
  }
  for (const std::string line :
       {"{1}{1}0", "{1}{1}-25", "{1}{1}25fps", "{2}{2}25", "{1}{1}2.5E1", "{1}{1}", "{1}{2}25",
        "{1}{1}.5"}) {
    // A line that is no rate stays a cue, and its output stands before that of the second one.
    // 2.5E1 equals 25 in value, but an exponent is not accepted; .5 lacks the digit before the
    // point that 25. has.
    EXPECT_EQ(macsub_of(line + "\r\n{25}{50}Hi"), macsub_of(line) + alone) << line;
  }
}

TEST_F(BatchOptionsTest, StandardInputAndOutputArePipesWithMessagesOnStandardError) {
  struct Case {
    Arguments arguments;
    std::string_view standard_input;
  };
  const std::vector<Case> cases = {
      {{"-f", "srt", "-r", "25", "-"}, kCues},
      {{"-f", "SRT", "-r", "25", "-o", "-", "-"}, kCues},
      {{"-f", "Srt", "-r", "25", "-o", "-", "ep01.sub"}, ""},
      {{"-f", "srt", "-"}, "{1}{1}25\r\n{25}{50}Hello|World\r\n{75}{100}Bye"},
  };
  const std::set<std::string> files_before = FileNames(folder_.Path());
  for (const Case& c : cases) {
    const ProgramRun run = Run(c.arguments, c.standard_input);
    EXPECT_EQ(run.exit_code, 0) << Shown(c.arguments) << run.errors;
    EXPECT_EQ(run.output, kCuesAsSubRip) << Shown(c.arguments);
    EXPECT_EQ(run.errors, "") << Shown(c.arguments);
    EXPECT_EQ(FileNames(folder_.Path()), files_before) << Shown(c.arguments);
  }
  // Standard input into a named file.
  const ProgramRun named = Run({"-f", "srt", "-r", "25", "-o", "piped", "-"}, kCues);
  EXPECT_EQ(named.exit_code, 0) << named.errors;
  EXPECT_EQ(Bytes("piped.srt"), kCuesAsSubRip);
}

// A stream is read once, as it comes: a failure far down, past what a pipe
// holds at once and the start it keeps, leaves on standard output what was
// written before it, with exit status 1.
TEST_F(BatchOptionsTest, ABadStreamOnStandardInputFailsLateKeepingWhatWasWrittenToStandardOutput) {
  std::string cues;
  for (int cue = 0; cue < 20000; ++cue) {
    cues += "{" + std::to_string(cue * 10) + "}{" + std::to_string(cue * 10 + 5) + "}Line\r\n";
  }
  const ProgramRun good = Run({"-f", "srt", "-r", "25", "-"}, cues);
  ASSERT_EQ(good.exit_code, 0) << good.errors;
  const ProgramRun run = Run({"-f", "srt", "-r", "25", "-"}, cues + "not a cue\r\n{1}{2}last");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(good.output.starts_with(run.output));
  EXPECT_NE(run.output.find("\r\n19999\r\n"), std::string::npos);
  EXPECT_EQ(run.errors, "rivlet: standard input: not a MicroDVD file\n");
}

// Past the start it keeps, standard input is read as it streams through a
// pipe, with no temporary file (there is no temporary folder), decoded as it
// comes where it is in another encoding; a warning far down names its line.
TEST_F(BatchOptionsTest, ALargeStreamOnStandardInputGivesWhatTheSameFileGives) {
  std::string microdvd;
  std::string subrip;
  std::string latin1;
  const auto two_digits = [](int number) {
    return std::string{static_cast<char>('0' + number / 10), static_cast<char>('0' + number % 10)};
  };
  for (int cue = 0; cue < 200000; ++cue) {
    // One cue out of order, to be warned about.
    const int frame = cue == 150000 ? 5 : cue * 10;
    microdvd += "{" + std::to_string(frame) + "}{" + std::to_string(frame + 5) + "}Line " +
                std::to_string(cue) + "|two\r\n";
    const std::string clock =
        two_digits(cue / 3600) + ":" + two_digits(cue / 60 % 60) + ":" + two_digits(cue % 60);
    const std::string timing = clock + ",000 --> " + clock + ",500\r\n";
    subrip +=
        std::to_string(cue + 1) + "\r\n" + timing + "Line " + std::to_string(cue) + "\r\n\r\n";
    latin1 += std::to_string(cue + 1) + "\r\n" + timing + "L\xEDnea " + std::to_string(cue) +
              ", se\xF1or\r\n\r\n";
  }
  std::string utf16 = "\xFF\xFE";
  for (const char byte : subrip) utf16 += {byte, '\0'};
  const std::string out_of_order = "line 150001: a cue starts before the one above it or ends "
                                   "before it starts; the cues are written as they come\n";
  const std::string joined_out_of_order =
      "cue 150001: it starts before the one above it or ends before it starts; the cues are "
      "written as they come\n";
  struct Case {
    std::string name;
    Arguments options;
    std::string bytes;
    // The warnings of the file and of the stream.
    std::string warned;
    std::string piped_warned;
    // The last cue's text as written.
    std::string last_text;
  };
  const std::vector<Case> cases = {
      {"large.sub", {"-f", "srt", "-r", "25"}, microdvd, "rivlet: large.sub: " + out_of_order,
       "rivlet: standard input: " + out_of_order, "Line 199999\r\ntwo\r\n\r\n"},
      {"joined.sub", {"-f", "srt", "-r", "25", "--join"}, microdvd,
       "rivlet: joined.sub: " + joined_out_of_order, "rivlet: -: " + joined_out_of_order,
       "Line 199999\r\ntwo\r\n\r\n"},
      {"large.srt", {"-f", "vtt"}, subrip, "", "", "Line 199999\r\n\r\n"},
      {"utf16.srt", {"-f", "vtt"}, utf16, "", "", "Line 199999\r\n\r\n"},
      {"latin1.srt", {"-f", "vtt"}, latin1, "", "", "L\xC3\xADnea 199999, se\xC3\xB1or\r\n\r\n"},
  };
  for (const Case& c : cases) {
    ASSERT_GT(c.bytes.size(), std::size_t{1} << 20) << c.name;
    WriteFileBytes(folder_.File(c.name), c.bytes);
    Arguments named = c.options;
    named.insert(named.end(), {"-o", "-", c.name});
    const ProgramRun from_file = Run(named);
    ASSERT_EQ(from_file.exit_code, 0) << c.name << from_file.errors;
    EXPECT_EQ(from_file.errors, c.warned);
    EXPECT_TRUE(from_file.output.ends_with(c.last_text)) << c.name;
    Arguments piped = c.options;
    piped.push_back("-");
    RivletProcess program({.folder = folder_.Path(),
                           .arguments = piped,
                           .environment = {{"TMPDIR", folder_.File("no such folder")}}});
    program.Send(c.bytes);
    const ProgramRun run = program.Finish();
    EXPECT_EQ(run.exit_code, 0) << c.name << run.errors;
    EXPECT_EQ(run.errors, c.piped_warned);
    EXPECT_TRUE(run.output == from_file.output) << c.name << ": the outputs differ";
  }
}

}  // namespace

// --change-fps reads the frames of an input at the new rate, with a warning
// where the rate given or found is not the old one; a target of frames keeps
// them and writes the new rate; clock times are scaled.
TEST_F(BatchOptionsTest, ChangeFpsReadsFramesAtTheNewRateAndScalesClockTimes) {
  struct Case {
    std::string input;
    Arguments options;
    std::string output;
    std::string warning;
  };
  const std::vector<Case> cases = {
      {std::string(kCues), {"-f", "srt", "--change-fps", "25:50"}, std::string(kCuesAt50AsSubRip), ""},
      {"{1}{1}25\r\n" + std::string(kCues), {"-f", "srt", "--change-fps", "25:50"},
       std::string(kCuesAt50AsSubRip), ""},
      {std::string(kCues), {"-f", "srt", "-r", "24", "--change-fps", "25:50"},
       std::string(kCuesAt50AsSubRip),
       "rivlet: in.sub: the frames are timed for 24 frames per second, not 25 as --change-fps "
       "says; they are read at 50\n"},
      {std::string(kCues), {"-f", "microdvd", "--change-fps", "25:50"},
       "{1}{1}50\r\n{25}{50}Hello|World\r\n{75}{100}Bye\r\n", ""},
      {std::string(kCuesAsSubRip), {"-f", "srt", "--change-fps", "50:25"},
       "1\r\n00:00:02,000 --> 00:00:04,000\r\nHello\r\nWorld\r\n\r\n"
       "2\r\n00:00:06,000 --> 00:00:08,000\r\nBye\r\n\r\n",
       ""},
      {std::string(kCuesAsSubRip), {"-f", "microdvd", "--change-fps", "25:50"},
       "{1}{1}50\r\n{25}{50}Hello|World\r\n{75}{100}Bye\r\n", ""},
  };
  for (const Case& c : cases) {
    WriteFileBytes(folder_.File("in.sub"), c.input);
    Arguments arguments = c.options;
    arguments.insert(arguments.end(), {"-o", "-", "in.sub"});
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.exit_code, 0) << Shown(arguments) << run.errors;
    EXPECT_EQ(run.output, c.output) << Shown(arguments);
    EXPECT_EQ(run.errors, c.warning) << Shown(arguments);
  }
}

TEST_F(BatchOptionsTest, TheStagesOptionsRefuseBadValuesAsUsageErrors) {
  const std::vector<Arguments> cases = {
      {"--change-fps", "25"},
      {"--change-fps", "25:0"},
      {"--change-fps", "25:50", "--sync", "1=2"},
      {"--sync", "1=2,1=3"},
      {"--sync", "1=5,2=4"},
      {"--sync", "-1=2"},
      {"--sync", "1=2,3=4,5=6"},
      {"--min-gap", "-0.1", "--fix-overlaps"},
      {"--min-duration", "soon"},
      {"--max-cps", "0"},
      {"--max-line-length", "4.5"},
      {"--merge-gap", "x", "--merge-same"},
      {"--remove-hi=yes"},
  };
  for (Arguments arguments : cases) {
    arguments.insert(arguments.end(), {"-f", "srt", "-r", "25", "ep01.sub"});
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.exit_code, 2) << Shown(arguments);
    EXPECT_TRUE(run.errors.ends_with("Usage: rivlet [OPTIONS] INPUT...  (rivlet --help lists "
                                     "the options)\n"))
        << Shown(arguments) << run.errors;
  }
}

// --join writes the inputs as one subtitle into the output of the first:
// each moved by the end of the last cue before it, or by the offsets summed.
TEST_F(BatchOptionsTest, JoinWritesTheInputsAsOneSubtitle) {
  WriteFileBytes(folder_.File("part1.txt"), kCuesAsSubRip);
  WriteFileBytes(folder_.File("part2.txt"), "1\r\n00:00:00,500 --> 00:00:01,000\r\nTwo\r\n");
  const std::string first_part =
      "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\nWorld\r\n\r\n"
      "2\r\n00:00:03,000 --> 00:00:04,000\r\nBye\r\n\r\n";
  const ProgramRun moved =
      Run({"-f", "srt", "-r", "25", "--join", "part1.txt", "part2.txt", "ep01.sub"});
  EXPECT_EQ(moved.exit_code, 0) << moved.errors;
  EXPECT_EQ(Bytes("part1.srt"),
            first_part +
                "3\r\n00:00:04,500 --> 00:00:05,000\r\nTwo\r\n\r\n"
                "4\r\n00:00:06,000 --> 00:00:07,000\r\nHello\r\nWorld\r\n\r\n"
                "5\r\n00:00:08,000 --> 00:00:09,000\r\nBye\r\n\r\n");
  const ProgramRun offsets = Run({"-f", "srt", "-r", "25", "--join", "--join-offset", "10,0:01:00",
                                  "-o", "-", "part1.txt", "part2.txt", "ep01.sub"});
  EXPECT_EQ(offsets.exit_code, 0) << offsets.errors;
  EXPECT_EQ(offsets.output,
            first_part +
                "3\r\n00:00:10,500 --> 00:00:11,000\r\nTwo\r\n\r\n"
                "4\r\n00:01:11,000 --> 00:01:12,000\r\nHello\r\nWorld\r\n\r\n"
                "5\r\n00:01:13,000 --> 00:01:14,000\r\nBye\r\n\r\n");
  for (const Arguments& refused : std::vector<Arguments>{
           {"--join", "-d", ".", "part1.txt", "part2.txt"},
           {"--join", "--join-offset", "1,2", "part1.txt", "part2.txt"},
           {"--join-offset", "1", "part1.txt"},
           {"--join", "--check", "part1.txt", "part2.txt"}}) {
    Arguments arguments = {"-f", "srt"};
    arguments.insert(arguments.end(), refused.begin(), refused.end());
    EXPECT_EQ(Run(arguments).exit_code, 2) << Shown(arguments);
  }
}

// Inputs without a cue at the end of a join leave the cue before them the
// last: the targets that end every cue but the last with a blank line write
// the joined output as they write the first input alone.
TEST_F(BatchOptionsTest, JoinEndsWithTheLastCueOfAnyInput) {
  WriteFileBytes(folder_.File("empty.srt"), "");
  WriteFileBytes(folder_.File("blank.srt"), "\r\n");
  for (const std::string format : {"subviewer2", "sonicdvd", "srt"}) {
    const ProgramRun alone = Run({"-f", format, "-r", "25", "-o", "-", "ep01.sub"});
    ASSERT_EQ(alone.exit_code, 0) << alone.errors;
    for (const Arguments& inputs :
         std::vector<Arguments>{{"ep01.sub", "empty.srt"}, {"ep01.sub", "blank.srt", "empty.srt"}}) {
      Arguments arguments = {"-f", format, "-r", "25", "--join", "-o", "-"};
      arguments.insert(arguments.end(), inputs.begin(), inputs.end());
      const ProgramRun joined = Run(arguments);
      EXPECT_EQ(joined.exit_code, 0) << Shown(arguments) << joined.errors;
      EXPECT_EQ(joined.output, alone.output) << Shown(arguments);
    }
  }
}

// Each joined input is taken as one converted alone would be: an empty one
// needs no rate and is skipped, one of no cue is warned of, and a reader that
// --from forces and that finds no cue refuses the join, nothing written.
TEST_F(BatchOptionsTest, AJoinTakesEachInputAsOneInputAlone) {
  WriteFileBytes(folder_.File("empty.srt"), "");
  WriteFileBytes(folder_.File("part.srt"), kCuesAsSubRip);
  WriteFileBytes(folder_.File("header.vtt"), "WEBVTT\n\n");
  WriteFileBytes(folder_.File("notes.smi"), "<SAMI><BODY><SYNC Start=100><P>x</BODY></SAMI>\n");
  const ProgramRun skipped = Run({"-f", "srt", "--join", "-o", "-", "empty.srt", "part.srt",
                                  "header.vtt"});
  EXPECT_EQ(skipped.exit_code, 0) << skipped.errors;
  EXPECT_EQ(skipped.output, kCuesAsSubRip);
  EXPECT_EQ(skipped.errors,
            "rivlet: empty.srt: joined input empty.srt is empty\n"
            "rivlet: empty.srt: joined input header.vtt holds no cue\n");
  const ProgramRun refused =
      Run({"-f", "vtt", "--from", "srt", "--join", "-o", "joined.vtt", "part.srt", "notes.smi"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.errors, "rivlet: notes.smi: no cue read as SubRip (--from srt)\n");
  EXPECT_FALSE(std::filesystem::exists(folder_.File("joined.vtt")));
}

// A stage that compares or moves times times the frames: without a rate an
// input of frames is refused, whatever the target; the text stages need none.
TEST_F(BatchOptionsTest, TheTimingStagesNeedTheRateOfFrames) {
  for (const std::string format : {"macsub", "custom"}) {
    WriteFileBytes(folder_.File("t.txt"), "BEGIN\n<START> <END> <TEXT>\nEND\n");
    Arguments arguments = {"-f", format, "-o", "-", "ep01.sub"};
    if (format == "custom") arguments.insert(arguments.end(), {"--template", "t.txt"});
    for (const std::string stage : {"--fix-overlaps", "--merge-same", "--sync=1=2"}) {
      Arguments staged = arguments;
      staged.push_back(stage);
      const ProgramRun run = Run(staged);
      EXPECT_EQ(run.exit_code, 1) << Shown(staged);
      EXPECT_NE(run.errors.find("no frame rate"), std::string::npos) << Shown(staged);
    }
    Arguments text_only = arguments;
    text_only.insert(text_only.end(), {"--remove-hi", "--max-line-length", "5"});
    EXPECT_EQ(Run(text_only).exit_code, 0) << Shown(text_only);
  }
}

// A cp1250 file with style codes, three display lines and frame times that
// fall between milliseconds at 23.976 frames per second.
constexpr std::string_view kStyledCp1250 =
    "{25}{50}{y:i}Dobr\xE9|r\xE1no|pane\r\n{75}{100}{c:$0000FF}Kde\r\n";

TEST_F(BatchOptionsTest, EachDefaultAgainstItsLegacyCounterpart) {
  WriteFileBytes(folder_.File("styled.sub"), kStyledCp1250);
  struct Case {
    std::string_view behaviour;
    std::string format;
    std::string extension;
    // A part of the output by default, and what --legacy writes in its place.
    std::string by_default;
    std::string legacy;
  };
  const Case cases[] = {
      {"style codes in the target's markup", "srt", ".srt", "<i>Dobr\xC3\xA9</i>\r\n",
       "{y:i}Dobr\xE9\r\n"},
      {"a colour code in the target's markup", "srt", ".srt",
       "<font color=\"#FF0000\">Kde</font>\r\n", "{c:$0000FF}Kde\r\n"},
      {"every | a break", "srt", ".srt", "no\r\npane\r\n", "no|pane\r\n"},
      {"times to the nearest unit shown", "srt", ".srt", "00:00:01,043 --> 00:00:02,085",
       "00:00:01,040 --> 00:00:02,080"},
      {"the encoding found, UTF-8 out", "srt", ".srt", "r\xC3\xA1no", "r\xE1no"},
      {"a whole SubStation script", "ssa", ".ssa", "[Script Info]\r\n", "Synch Point: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    for (const bool legacy : {false, true}) {
      const std::string output = "out" + c.extension;
      Arguments arguments = {"-f", c.format, "-r", "23.976", "-o", output, "styled.sub"};
      if (legacy) arguments.insert(arguments.begin(), "--legacy");
      const ProgramRun run = Run(arguments);
      ASSERT_EQ(run.exit_code, 0) << Shown(arguments) << run.errors;
      const std::string written = Bytes(output);
      const std::string& expected = legacy ? c.legacy : c.by_default;
      const std::string& other = legacy ? c.by_default : c.legacy;
      EXPECT_NE(written.find(expected), std::string::npos) << Shown(arguments) << written;
      EXPECT_EQ(written.find(other), std::string::npos) << Shown(arguments) << written;
    }
  }
  // Blank lines are skipped; under --legacy such a file is no MicroDVD file.
  WriteFileBytes(folder_.File("blank.sub"), "{25}{50}a\r\n\r\n{75}{100}b\r\n");
  const ProgramRun skipped = Run({"-f", "srt", "-r", "25", "-o", "blank", "blank.sub"});
  EXPECT_EQ(skipped.exit_code, 0) << skipped.errors;
  EXPECT_EQ(Bytes("blank.srt"),
            "1\r\n00:00:01,000 --> 00:00:02,000\r\na\r\n\r\n"
            "2\r\n00:00:03,000 --> 00:00:04,000\r\nb\r\n\r\n");
  const ProgramRun refused =
      Run({"--legacy", "-f", "srt", "-r", "25", "-o", "legacy", "blank.sub"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.errors, "rivlet: blank.sub: not a MicroDVD file\n");
}

TEST_F(BatchOptionsTest, CleanIsTheDefaultTheLastOfCleanAndLegacyCountsAndStylesChoosesAlone) {
  WriteFileBytes(folder_.File("styled.sub"), kStyledCp1250);
  const auto converted = [this](Arguments options) {
    Arguments arguments = {"-f", "srt", "-r", "23.976", "-o", "out.srt"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("styled.sub");
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.exit_code, 0) << Shown(arguments) << run.errors;
    return Bytes("out.srt");
  };
  const std::string by_default = converted({});
  const std::string legacy = converted({"--legacy"});
  ASSERT_NE(by_default, legacy);
  EXPECT_EQ(converted({"--clean"}), by_default);
  EXPECT_EQ(converted({"--legacy", "--clean"}), by_default);
  EXPECT_EQ(converted({"--clean", "--legacy"}), legacy);
  // The codes kept as text, everything else as by default.
  const std::string kept = converted({"--styles", "keep"});
  EXPECT_NE(kept.find("00:00:01,043 --> 00:00:02,085\r\n{y:i}Dobr\xC3\xA9\r\nr\xC3\xA1no\r\n"
                      "pane\r\n"),
            std::string::npos)
      << kept;
  // Translated under --legacy, everything else as there.
  const std::string translated = converted({"--legacy", "--styles", "translate"});
  EXPECT_NE(translated.find("00:00:01,040 --> 00:00:02,080\r\n<i>Dobr\xE9</i>\r\n"),
            std::string::npos)
      << translated;
}
