#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "formats/convert.h"
#include "formats/formats.h"
#include "support/program_run.h"
#include "support/rivlet_process.h"
#include "support/temp_folder.h"

namespace {

using Arguments = std::vector<std::string>;

// Has to match the end of a usage error to the byte, including its single line break, which the
// line count in the usage test relies on.
constexpr std::string_view kUsageLine =
    "Usage: rivlet [OPTIONS] INPUT...  (rivlet --help lists the options)\n";
// Two cues at 25 frames per second as SubRip.
constexpr std::string_view kCues = "{25}{50}Hello|World\r\n{75}{100}Bye";
// The frame divided by 25 gives the seconds: 25 and 50 become 1 and 2, 75 and 100 become 3 and 4.
// The bar turns into a line break, and the last cue gets its blank line too, although kCues ends
// without a line break.
constexpr std::string_view kCuesAsSubRip =
    "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\nWorld\r\n\r\n"
    "2\r\n00:00:03,000 --> 00:00:04,000\r\nBye\r\n\r\n";

// GoogleTest builds a new fixture object for each test, so every test starts with its own folder
// and its own ep01.sub and may create, replace or lock files there without disturbing another.
class BatchTest : public testing::Test {
 protected:
  BatchTest() { WriteFileBytes(folder_.File("ep01.sub"), SampleBytes()); }

  // Hands over the temporary folder, which is why the tests can use relative names such as
  // season/ep02.sub and expect them back unchanged in the messages.
  ProgramRun Run(const Arguments& arguments) {
    return RunRivletWithArguments(folder_.Path(), arguments);
  }
  // The dialogue up to the menu entry, then the keys that follow the start key.
  ProgramRun RunDialogue(std::size_t entry, std::string_view rate, std::string_view output_base,
                         std::string_view custom_keys = "") {
    // Each answer ends with a carriage return, the Enter key. One P is sent per menu step and then
    // s, so entry 2 at 25 with the base "out" gives "ep01.sub\r25\rout\rPPs". The entry therefore
    // counts from zero.
    const std::string keys = "ep01.sub\r" + std::string(rate) + "\r" + std::string(output_base) +
                             "\r" + std::string(entry, 'P') + "s" + std::string(custom_keys);
    return RunRivlet(folder_.Path(), keys);
  }
  std::string Bytes(std::string_view name) { return ReadFileBytes(folder_.File(name)); }

  TempFolder folder_;
};

TEST_F(BatchTest, EveryFormatWritesTheBytesOfTheDialogue) {
  const auto formats = MenuFormats();
  for (std::size_t entry = 0; entry < formats.size(); ++entry) {
    const Format& format = *formats[entry];
    if (format.needs_template) continue;
    const ProgramRun dialogue = RunDialogue(entry, "23.976", "dialogue");
    ASSERT_EQ(dialogue.exit_code, 0) << format.label << dialogue.output;
    // The formats that copy frame numbers run without a rate.
    Arguments arguments = {"--legacy", "-f", std::string(format.name), "-o", "batch", "ep01.sub"};
    if (format.frame_rate != FrameRateNeed::kNever) arguments.insert(arguments.end(), {"-r", "23.976"});
    const ProgramRun batch = Run(arguments);
    EXPECT_EQ(batch.exit_code, 0) << format.name << batch.errors;
    EXPECT_EQ(batch.output, "") << format.name;
    EXPECT_EQ(batch.errors, "") << format.name;
    const std::string extension(format.extension);
    EXPECT_EQ(Bytes("batch" + extension), Bytes("dialogue" + extension)) << format.name;
  }
}

// The same template goes in twice, typed line by line and read from a file. The file's line ends
// vary between LF, CR LF and CR alone, and the difference must not show in the output.
TEST_F(BatchTest, CustomFormatFromATemplateFileWritesTheBytesOfTheDialogue) {
  // The lines as typed after "Sample Text: ". Only a whole "BEGIN" ends the
  // header and only a whole "END" after it ends the template.
  const std::vector<std::string> typed = {"#Custom", "END",   "begin", " BEGIN", "BEGIN",
                                          "<START> --> <END>", "BEGIN", "<TEXT>", "", "END"};
  struct Case {
    std::string name;
    std::string line_end;
    // Starts with t for clock times, followed by the time structure, or with another key for frame
    // numbers; then comes the token that replaces a line break. "thh:mm:ss,mss\r//\r" sets
    // hh:mm:ss,mss and //, while "x\r" sets frame numbers and an empty token.
    std::string mode_key;  // after END in the dialogue
    // The batch counterpart of mode_key. Leaving --newline out has to equal an empty answer, as in
    // the last row, where the dialogue gets just Enter for the token.
    Arguments options;
  };
  // The rows mix "--name value" with "--name=value" and -r with --fps, so that both spellings are
  // exercised.
  const std::vector<Case> cases = {
      {"time based, LF", "\n", "thh:mm:ss,mss\r//\r",
       {"--time-structure", "hh:mm:ss,mss", "--newline", "//", "-r", "25"}},
      {"time based, CR LF", "\r\n", "th:mm:ss.ms\r\\N\r",
       {"--time-structure=h:mm:ss.ms", "--newline=\\N", "--fps=25"}},
      {"unknown structure", "\r", "tmm.ss\r\r", {"--time-structure=mm.ss", "-r", "25"}},
      {"frame based, no rate needed", "\n", "f / \r", {"--newline", " / "}},
      {"frame based, empty token", "\r\n", "x\r", {}},
  };
  for (const Case& c : cases) {
    std::string dialogue_keys = "y";
    std::string template_file;
    for (const std::string& line : typed) {
      dialogue_keys += line + "\r";
      template_file += line + c.line_end;
    }
    // 21 is the zero-based menu position of the custom format. It is written out, so a format
    // added to the menu ahead of it needs a new number here.
    const ProgramRun dialogue = RunDialogue(21, "25", "dialogue", dialogue_keys + c.mode_key);
    ASSERT_EQ(dialogue.exit_code, 0) << c.name << dialogue.output;
    WriteFileBytes(folder_.File("template.txt"), template_file);
    Arguments arguments = {"-f", "custom", "--template", "template.txt", "-o", "batch"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("ep01.sub");
    const ProgramRun batch = Run(arguments);
    EXPECT_EQ(batch.exit_code, 0) << c.name << batch.errors;
    EXPECT_EQ(batch.errors, "") << c.name;
    EXPECT_EQ(Bytes("batch.txt"), Bytes("dialogue.txt")) << c.name;
  }
}

// Without -o each output takes its input's base name, and the template starts afresh for it: the
// header once per file, the body once per cue. Frames 1234, 1300 and 1350 at 25 per second are
// 49.36, 52 and 54 seconds. The byte order mark before #Custom must not reach the output, the
// template's LF comes out as CR LF, and the empty line before END becomes the blank line after
// each cue.
TEST_F(BatchTest, CustomTemplateGivesTheWorkedExampleToEveryInput) {
  WriteFileBytes(folder_.File("a.sub"), "{1234}{1300}Good morning|my friend\r\n{1300}{1350}Bye");
  WriteFileBytes(folder_.File("b.sub"), "{25}{50}x|y");
  // Lines after END are not part of the format.
  WriteFileBytes(folder_.File("t.txt"),
                 "\xEF\xBB\xBF#Custom\nBEGIN\n<START> --> <END>\n<TEXT>\n\nEND\nnotes\n");
  const ProgramRun run = Run({"-f", "custom", "--template", "t.txt", "--time-structure",
                              "hh:mm:ss,mss", "--newline", "//", "-r", "25", "a.sub", "b.sub"});
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(Bytes("a.txt"),
            "#Custom\r\n00:00:49,360 --> 00:00:52,000\r\nGood morning//my friend\r\n\r\n"
            "00:00:52,000 --> 00:00:54,000\r\nBye\r\n\r\n");
  EXPECT_EQ(Bytes("b.txt"), "#Custom\r\n00:00:01,000 --> 00:00:02,000\r\nx//y\r\n\r\n");
}

// The custom format's clock times are rounded by --clean and moved by --shift
// as every writer's are; without them they are cut as the dialogue cuts them.
TEST_F(BatchTest, CustomClockTimesTakeCleanAndShift) {
  WriteFileBytes(folder_.File("in.sub"), "{1}{50}x\r\n");
  WriteFileBytes(folder_.File("t.txt"), "BEGIN\n<START> --> <END>\nEND\n");
  struct Case {
    Arguments options;
    std::string expected;
  };
  const Case cases[] = {
      {{"--time-structure", "hh:mm:ss,mss", "--legacy"}, "00:00:00,040 --> 00:00:02,080\r\n"},
      {{"--time-structure", "hh:mm:ss,mss", "--clean"}, "00:00:00,042 --> 00:00:02,085\r\n"},
      {{"--time-structure", "hh:mm:ss,mss", "--legacy", "--shift", "1.5"},
       "00:00:01,540 --> 00:00:03,580\r\n"},
      {{"--time-structure", "hh:mm:ss,mss", "--clean", "--shift", "-0.5"},
       "00:00:00,000 --> 00:00:01,585\r\n"},
      {{"--time-structure", "h:mm:ss.ms", "--clean"}, "0:00:00.04 --> 0:00:02.09\r\n"},
  };
  for (const Case& c : cases) {
    Arguments arguments = {"-f", "custom", "--template", "t.txt", "-r", "23.976", "-o", "out"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("in.sub");
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.exit_code, 0) << Shown(arguments) << run.errors;
    EXPECT_EQ(Bytes("out.txt"), c.expected) << Shown(arguments);
  }
}

// A failed input is exit code 1 whatever failed; what every input shares and
// is found wrong before any is read is a usage error, 2, as a bad option is.
TEST_F(BatchTest, EveryFailureIsOneLineNamingTheFileAndTellsAFailedInputFromAUsageError) {
  WriteFileBytes(folder_.File("ep03.sub"), "Dear diary\r\nnothing happened\r\n");
  WriteFileBytes(folder_.File("ep04.sub"), kCues);
  std::filesystem::create_directory(folder_.File("folder.sub"));
  std::filesystem::create_directory(folder_.File("taken.srt"));
  WriteFileBytes(folder_.File("no-begin.txt"), "#Head\r\n<TEXT>\r\nEND\r\n");
  WriteFileBytes(folder_.File("no-end.txt"), "BEGIN\r\n<TEXT>\r\n");
  const std::string long_name(256, 'a');
  struct Case {
    Arguments arguments;
    std::string error_line;
    int exit_code;
  };
  const std::vector<Case> cases = {
      {{"-f", "srt", "-r", "25", "ep03.sub"},
       "ep03.sub: not a subtitle format Rivlet reads (--from NAME forces one)", 1},
      {{"-f", "subsonic", "-r", "25", "ep04.sub"},
       "ep04.sub: output would overwrite the input ep04.sub (use --in-place, -o or -d)",
       1},
      {{"-f", "srt", "-r", "25", "ep05.sub"}, "ep05.sub: file not found", 1},
      {{"-f", "srt", "-r", "25", "folder.sub"}, "folder.sub: is a directory", 1},
      {{"-f", "srt", "-r", "25", "Ep01.sub"}, "Ep01.sub: file not found", 1},
      {{"-f", "srt", "-r", "25", long_name}, long_name + ": the name is longer than 255 characters",
       1},
      {{"-f", "srt", "-r", "25", "-o", std::string(252, 'b'), "ep01.sub"},
       "ep01.sub: the output name " + std::string(252, 'b') + ".srt is longer than 255 characters",
       1},
      // What stands in the way of the output is told only for an input that can be converted.
      {{"-f", "srt", "-r", "25", "-o", std::string(252, 'b'), "ep05.sub"},
       "ep05.sub: file not found", 1},
      {{"-f", "subsonic", "-r", "25", "ep03.sub"},
       "ep03.sub: not a subtitle format Rivlet reads (--from NAME forces one)", 1},
      {{"-f", "srt", "-r", "abc", "ep01.sub"},
       "--fps abc: invalid numeric format", 2},
      {{"-f", "srt", "-r", "25 fps", "ep01.sub"},
       "--fps 25 fps: invalid numeric format", 2},
      {{"-f", "srt", "-r", "0", "ep01.sub"}, "--fps 0: the frame rate must be a positive number",
       2},
      {{"-f", "macsub", "-r", "-25", "ep01.sub"},
       "--fps -25: the frame rate must be a positive number", 2},
      {{"-f", "srt", "-r", "1e999", "ep01.sub"},
       "--fps 1e999: the frame rate must be a positive number", 2},
      {{"-f", "srt", "-r", "25", "-d", "nowhere", "ep01.sub"},
       "nowhere/ep01.srt: No such file or directory", 1},
      {{"-f", "srt", "-r", "25", "-o", "taken", "ep01.sub"},
       "taken.srt: Is a directory", 1},
      {{"-f", "custom", "--template", "none.txt", "ep01.sub"},
       "none.txt: No such file or directory", 2},
      {{"-f", "custom", "--template", "no-begin.txt", "ep01.sub"},
       "no-begin.txt: no line \"BEGIN\" in the template", 2},
      {{"-f", "custom", "--template", "no-end.txt", "ep01.sub"},
       "no-end.txt: no line \"END\" after \"BEGIN\" in the template", 2},
  };
  const std::set<std::string> files_before = FileNames(folder_.Path());
  for (const Case& c : cases) {
    const ProgramRun run = Run(c.arguments);
    const std::string usage_line = c.exit_code == 2 ? std::string(kUsageLine) : "";
    EXPECT_EQ(run.errors, "rivlet: " + c.error_line + "\n" + usage_line) << Shown(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << Shown(c.arguments);
    EXPECT_EQ(run.output, "") << Shown(c.arguments);
    EXPECT_EQ(FileNames(folder_.Path()), files_before) << Shown(c.arguments);
  }
  EXPECT_EQ(Bytes("ep04.sub"), kCues);
}

// Exit code 2 is not enough to recognise a usage error, since a missing template file gives 2 as
// well; the text has to be checked with it.
TEST_F(BatchTest, UsageErrorsGiveTheProblemAndTheUsageLineWithCode2) {
  // In order: an unknown long option, an unknown short one, an option at the end without its
  // value, an unknown format, no input, one -o name with two inputs, and an empty argument.
  const std::vector<Arguments> cases = {
      {"--bogus", "ep01.sub"},
      {"-f", "srt", "-r", "25", "-x", "ep01.sub"},
      {"-f", "srt", "ep01.sub", "-r"},
      {"-f", "nope", "-r", "25", "ep01.sub"},
      {"-f", "srt", "-r", "25"},
      {"-f", "srt", "-r", "25", "-o", "x", "ep01.sub", "ep01.sub"},
      {""},
  };
  const std::set<std::string> files_before = FileNames(folder_.Path());
  for (const Arguments& arguments : cases) {
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.exit_code, 2) << Shown(arguments);
    EXPECT_EQ(run.output, "") << Shown(arguments);
    EXPECT_TRUE(run.errors.starts_with("rivlet: ")) << run.errors;
    EXPECT_TRUE(run.errors.ends_with(kUsageLine)) << run.errors;
    // kUsageLine brings one line break, so a count of two leaves exactly one line for the problem.
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 2) << run.errors;
    EXPECT_EQ(FileNames(folder_.Path()), files_before) << Shown(arguments);
  }
  // The loop checks only the form of the message; here the wording is pinned for one case.
  EXPECT_EQ(Run({"-f", "srt", "ep01.sub", "-r"}).errors,
            "rivlet: option '-r' needs a value\n" + std::string(kUsageLine));
}

// An empty input, or one whose reader finds no cue in it, gives a valid output
// of no cue and needs no frame rate; text that no reader takes is refused.
TEST_F(BatchTest, AnEmptyInputGivesAnEmptyOutputAndJunkIsRefused) {
  struct Case {
    std::string input;
    std::string format;
    // Empty where the input is refused.
    std::string errors;
    std::string output;
  };
  const std::string empty_warning = "rivlet: in.txt: the input is empty; the output has no cue\n";
  const std::string refusal =
      "rivlet: in.txt: not a subtitle format Rivlet reads (--from NAME forces one)\n";
  const std::string no_cue_warning = "rivlet: in.txt: holds no cue; the output has none\n";
  const std::vector<Case> cases = {
      {"", "vtt", empty_warning, "WEBVTT\r\n\r\n"},
      {"\xEF\xBB\xBF\r\n \r\n\n", "vtt", empty_warning, "WEBVTT\r\n\r\n"},
      {"", "srt", empty_warning, ""},
      {"\r\n", "microdvd", empty_warning, ""},
      {"", "macsub", empty_warning, ""},
      {"WEBVTT\r\n", "srt", no_cue_warning, ""},
      {"{1}{1}25\r\n", "srt", no_cue_warning, ""},
      {"[Script Info]\r\nScriptType: v4.00+\r\n", "vtt", no_cue_warning, "WEBVTT\r\n\r\n"},
      {"hello world", "srt", refusal, {}},
      {"hello world\r\n\r\n", "microdvd", refusal, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(std::vector<std::string>{c.input, c.format}));
    std::filesystem::remove_all(folder_.Path());
    std::filesystem::create_directory(folder_.Path());
    WriteFileBytes(folder_.File("in.txt"), c.input);
    const std::string output = "out" + std::string(FindFormat(c.format)->extension);
    const ProgramRun run = Run({"-f", c.format, "-o", output, "in.txt"});
    EXPECT_EQ(run.errors, c.errors);
    const bool refused = c.errors == refusal;
    EXPECT_EQ(run.exit_code, refused ? 1 : 0);
    if (refused) {
      EXPECT_EQ(FileNames(folder_.Path()), std::set<std::string>{"in.txt"});
    } else {
      EXPECT_EQ(Bytes(output), c.output);
    }
  }
  // A reader that --from forces and that finds no cue does not read that input.
  WriteFileBytes(folder_.File("in.txt"), "<SAMI>\r\n<BODY>\r\n<SYNC Start=0><P>Hi\r\n</BODY>\r\n");
  const ProgramRun forced = Run({"-f", "srt", "--from", "ass", "-o", "out", "in.txt"});
  EXPECT_EQ(forced.exit_code, 1);
  EXPECT_EQ(forced.errors, "rivlet: in.txt: no cue read as Advanced SubStation Alpha (--from ass)\n");
  EXPECT_EQ(FileNames(folder_.Path()), std::set<std::string>{"in.txt"});
  // Cues read and then all dropped by a stage are no input of no cue.
  WriteFileBytes(folder_.File("in.txt"), "1\r\n00:00:01,000 --> 00:00:02,000\r\n[MUSIC]\r\n\r\n");
  const ProgramRun dropped = Run({"-f", "srt", "--from", "srt", "--remove-hi", "-o", "out", "in.txt"});
  EXPECT_EQ(dropped.exit_code, 0);
  EXPECT_EQ(dropped.errors, "");
  EXPECT_EQ(Bytes("out.srt"), "");
}

// -o FILE is the file's name, the format's extension added only where FILE
// has none; without -f an extension of one format alone chooses it.
TEST_F(BatchTest, OutputNamesAsTypedAndTheFormatFromTheirExtension) {
  WriteFileBytes(folder_.File("a.srt"), "1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n\r\n");
  const std::string webvtt = "WEBVTT\r\n\r\n00:00:01.000 --> 00:00:02.000\r\nHi\r\n\r\n";
  struct Case {
    Arguments arguments;
    int exit_code;
    // The file written, or the start of the error where the exit code is 2.
    std::string written;
  };
  const std::vector<Case> cases = {
      {{"a.srt", "-o", "b.vtt"}, 0, "b.vtt"},
      {{"a.srt", "-o", "c.VTT"}, 0, "c.VTT"},
      {{"-f", "vtt", "-o", "d.vtt", "a.srt"}, 0, "d.vtt"},
      {{"-f", "vtt", "-o", "e", "a.srt"}, 0, "e.vtt"},
      {{"-f", "vtt", "-o", "f.txt", "a.srt"}, 0, "f.txt"},
      {{"a.srt", "-o", "g.sub"},
       2,
       "rivlet: -o g.sub: .sub is the extension of dvdsubtitle, sonicdvd, subviewer1, "
       "subviewer2, subsonic and microdvd; choose one with -f NAME\n"},
      {{"a.srt", "-o", "h.txt"}, 2, "rivlet: -o h.txt: .txt is the extension of "},
      {{"a.srt", "-o", "i.nope"}, 2, "rivlet: no output format chosen"},
      {{"a.srt", "-o", "j"}, 2, "rivlet: no output format chosen"},
  };
  for (const Case& c : cases) {
    const std::set<std::string> before = FileNames(folder_.Path());
    const ProgramRun run = Run(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << Shown(c.arguments) << run.errors;
    if (c.exit_code == 2) {
      EXPECT_TRUE(run.errors.starts_with(c.written)) << run.errors;
      EXPECT_EQ(FileNames(folder_.Path()), before) << Shown(c.arguments);
      continue;
    }
    std::set<std::string> after = before;
    after.insert(c.written);
    EXPECT_EQ(FileNames(folder_.Path()), after) << Shown(c.arguments);
    EXPECT_EQ(Bytes(c.written), webvtt) << Shown(c.arguments);
  }
}

// An extension that names a format without being the one it appends (TTML's
// .dfxp and .xml) chooses it too, and is kept as typed.
TEST_F(BatchTest, AnotherExtensionOfAFormatChoosesIt) {
  WriteFileBytes(folder_.File("a.srt"), "1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n\r\n");
  for (const std::string name : {"b.dfxp", "c.XML"}) {
    const ProgramRun run = Run({"a.srt", "-o", name});
    ASSERT_EQ(run.exit_code, 0) << name << ": " << run.errors;
    EXPECT_TRUE(Bytes(name).starts_with("<?xml")) << name;
    EXPECT_NE(Bytes(name).find(">Hi</p>"), std::string::npos) << Bytes(name);
  }
}

// --in-place replaces each input whole by its output, under its name: a new
// file renamed over it, nothing left beside it; in its own format or -f's.
TEST_F(BatchTest, InPlaceReplacesEachInputByItsOutput) {
  const std::string styled = "1\r\n00:00:01,000 --> 00:00:02,000\r\n{\\i1}Hi{\\i0}\r\n\r\n";
  struct Case {
    Arguments options;
    std::string rewritten;
  };
  const Case cases[] = {
      // SubStation's codes are no SubRip markup: they go.
      {{}, "1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n\r\n"},
      {{"-f", "vtt"}, "WEBVTT\r\n\r\n00:00:01.000 --> 00:00:02.000\r\nHi\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.options));
    std::filesystem::remove_all(folder_.Path());
    std::filesystem::create_directory(folder_.Path());
    WriteFileBytes(folder_.File("a.srt"), styled);
    struct stat before {};
    ASSERT_EQ(stat(folder_.File("a.srt").c_str(), &before), 0);
    // Held open, the file it was stays whole: the output is written apart.
    const int held = open(folder_.File("a.srt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    Arguments arguments = c.options;
    arguments.insert(arguments.begin(), "--in-place");
    arguments.push_back("a.srt");
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(Bytes("a.srt"), c.rewritten);
    struct stat after {};
    ASSERT_EQ(stat(folder_.File("a.srt").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    char first[4] = {};
    EXPECT_EQ(pread(held, first, sizeof first, 0), 4);
    EXPECT_EQ(std::string(first, 4), styled.substr(0, 4));
    close(held);
    EXPECT_EQ(FileNames(folder_.Path()), std::set<std::string>{"a.srt"});
  }
  for (const Arguments& refused : std::vector<Arguments>{
           {"-o", "b.srt", "a.srt"}, {"-d", ".", "a.srt"}, {"-n", "a.srt"},
           {"--join", "a.srt", "a.srt"}, {"-"}}) {
    Arguments arguments = refused;
    arguments.insert(arguments.begin(), {"--in-place", "-f", "srt"});
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.exit_code, 2) << Shown(arguments);
    EXPECT_TRUE(run.errors.starts_with("rivlet: --in-place writes each input under its own name: "))
        << run.errors;
    EXPECT_EQ(FileNames(folder_.Path()), std::set<std::string>{"a.srt"}) << Shown(arguments);
  }
  // Without it, an output of the input's name is refused with the way out.
  const ProgramRun refused = Run({"-f", "vtt", "-o", "a.srt", "a.srt"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.errors,
            "rivlet: a.srt: output would overwrite the input a.srt (use --in-place, -o or -d)\n");
}

// An input with another hard link cannot be replaced whole without parting
// the two names, and written in place it would be cut short before it is
// read: it is refused, and both names keep every byte.
TEST_F(BatchTest, InPlaceRefusesAnInputThatCannotBeReplacedWhole) {
  // More than a read's block of cues, so that a cut would show.
  std::string cues;
  for (int cue = 0; cue < 3000; ++cue) {
    char time[64];
    std::snprintf(time, sizeof time, "00:%02d:%02d,000 --> 00:%02d:%02d,500", cue / 60, cue % 60,
                  cue / 60, cue % 60);
    cues += std::to_string(cue + 1) + "\r\n" + time + "\r\nLine\r\n\r\n";
  }
  WriteFileBytes(folder_.File("a.srt"), cues);
  std::filesystem::create_hard_link(folder_.File("a.srt"), folder_.File("b.srt"));
  const ProgramRun run = Run({"--in-place", "-f", "vtt", "a.srt"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.errors,
            "rivlet: a.srt: it has other hard links or is no regular file, so it cannot be "
            "replaced whole while it is read; nothing was written\n");
  EXPECT_EQ(Bytes("a.srt"), cues);
  EXPECT_EQ(Bytes("b.srt"), cues);
  EXPECT_EQ(FileNames(folder_.Path()), (std::set<std::string>{"a.srt", "b.srt", "ep01.sub"}));
}

// -n leaves an existing output, of any kind, alone: that input fails, the
// others are converted.
TEST_F(BatchTest, NoClobberLeavesAnExistingOutputAlone) {
  WriteFileBytes(folder_.File("ep01.srt"), "earlier");
  const ProgramRun named =
      Run({"--no-clobber", "-f", "srt", "-r", "25", "-o", "ep01.srt", "ep01.sub"});
  EXPECT_EQ(named.exit_code, 1);
  EXPECT_EQ(named.errors, "rivlet: ep01.sub: ep01.srt exists; it is left alone (--no-clobber)\n");
  EXPECT_EQ(Bytes("ep01.srt"), "earlier");

  WriteFileBytes(folder_.File("ep02.sub"), kCues);
  WriteFileBytes(folder_.File("ep03.sub"), kCues);
  std::filesystem::create_symlink("gone.srt", folder_.File("ep03.srt"));
  const ProgramRun several =
      Run({"-n", "-f", "srt", "-r", "25", "ep01.sub", "ep02.sub", "ep03.sub"});
  EXPECT_EQ(several.exit_code, 1);
  EXPECT_EQ(several.errors,
            "rivlet: ep01.sub: ep01.srt exists; it is left alone (--no-clobber)\n"
            "rivlet: ep03.sub: ep03.srt exists; it is left alone (--no-clobber)\n");
  EXPECT_EQ(Bytes("ep01.srt"), "earlier");
  EXPECT_EQ(Bytes("ep02.srt"), kCuesAsSubRip);
  EXPECT_TRUE(std::filesystem::is_symlink(folder_.File("ep03.srt")));
  EXPECT_FALSE(std::filesystem::exists(folder_.File("gone.srt")));
}

TEST_F(BatchTest, SeveralInputsAreConvertedInOrderEachOnItsOwn) {
  std::filesystem::create_directory(folder_.File("season"));
  WriteFileBytes(folder_.File("season/ep02.sub"), kCues);
  WriteFileBytes(folder_.File("season/ep03.sub"), "not subtitles\r\nat all\r\n");
  WriteFileBytes(folder_.File("season/ep05.sub"), kCues);
  const ProgramRun run = Run({"-f", "srt", "-r", "25", "season/ep02.sub", "season/ep03.sub",
                              "season/ep04.sub", "season/ep05.sub"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors,
            "rivlet: season/ep03.sub: not a subtitle format Rivlet reads "
            "(--from NAME forces one)\n"
            "rivlet: season/ep04.sub: file not found\n");
  EXPECT_EQ(FileNames(folder_.File("season")),
            (std::set<std::string>{"ep02.sub", "ep02.srt", "ep03.sub", "ep05.sub", "ep05.srt"}));
  EXPECT_EQ(Bytes("season/ep02.srt"), kCuesAsSubRip);
  EXPECT_EQ(Bytes("season/ep05.srt"), kCuesAsSubRip);
}

TEST_F(BatchTest, AnyFailedInputIsExitCode1) {
  WriteFileBytes(folder_.File("ep02.sub"), kCues);
  std::filesystem::create_directory(folder_.File("ep02.srt"));
  const ProgramRun write_error_first =
      Run({"-f", "srt", "-r", "25", "ep02.sub", "gone.sub", "ep01.sub"});
  EXPECT_EQ(write_error_first.exit_code, 1);
  EXPECT_EQ(write_error_first.errors,
            "rivlet: ep02.srt: Is a directory\n"
            "rivlet: gone.sub: file not found\n");
  EXPECT_EQ(Bytes("ep01.srt").substr(0, 3), "1\r\n");
  const ProgramRun refusal_first = Run({"-f", "srt", "-r", "25", "gone.sub", "ep02.sub"});
  EXPECT_EQ(refusal_first.exit_code, 1);
}

TEST_F(BatchTest, OutputFolderTakesEveryOutputAndNeverReplacesOneOfTheSameRun) {
  for (const char* season : {"s1", "s2", "converted"}) {
    std::filesystem::create_directory(folder_.File(season));
  }
  WriteFileBytes(folder_.File("s1/ep01.sub"), kCues);
  WriteFileBytes(folder_.File("s1/ep02.sub"), kCues);
  WriteFileBytes(folder_.File("s2/ep01.sub"), "{0}{25}Other season");
  const ProgramRun run = Run({"-f", "srt", "-r", "25", "-d", "converted", "s1/ep01.sub",
                              "s1/ep02.sub", "s2/ep01.sub"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.errors,
            "rivlet: s2/ep01.sub: converted/ep01.srt was already written by this run\n");
  EXPECT_EQ(FileNames(folder_.File("converted")),
            (std::set<std::string>{"ep01.srt", "ep02.srt"}));
  EXPECT_EQ(Bytes("converted/ep01.srt"), kCuesAsSubRip);
  // A file from an earlier run is replaced as the dialogue would replace it.
  const ProgramRun again = Run({"-f", "srt", "-r", "25", "-d", "converted/", "s2/ep01.sub"});
  EXPECT_EQ(again.exit_code, 0) << again.errors;
  EXPECT_EQ(Bytes("converted/ep01.srt"),
            "1\r\n00:00:00,000 --> 00:00:01,000\r\nOther season\r\n\r\n");
}

// A name that names no regular file is told for what it names; a FIFO without
// a writer does not hang the run, and the inputs after it are converted.
TEST_F(BatchTest, AnInputThatIsNoRegularFileIsToldForWhatItIs) {
  std::filesystem::create_directory(folder_.File("season"));
  ASSERT_EQ(mkfifo(folder_.File("pipe.sub").c_str(), 0600), 0);
  std::filesystem::create_symlink("loop.sub", folder_.File("loop.sub"));
  std::filesystem::create_symlink("gone.sub", folder_.File("dangling.sub"));
  struct Case {
    std::string input;
    std::string what;
  };
  const std::vector<Case> cases = {
      {"season", "is a directory"},          {"season/", "is a directory"},
      {"pipe.sub", "is not a regular file"}, {"/dev/null", "is not a regular file"},
      {"loop.sub", "too many symbolic links"}, {"gone.sub", "file not found"},
      {"dangling.sub", "file not found"},
  };
  const std::set<std::string> files_before = FileNames(folder_.Path());
  Arguments all_of_them = {"-f", "srt", "-r", "25"};
  std::string all_errors;
  for (const Case& c : cases) {
    const ProgramRun run = Run({"-f", "srt", "-r", "25", c.input});
    const std::string error_line = "rivlet: " + c.input + ": " + c.what + "\n";
    EXPECT_EQ(run.errors, error_line);
    EXPECT_EQ(run.exit_code, 1) << c.input;
    EXPECT_EQ(FileNames(folder_.Path()), files_before) << c.input;
    all_of_them.push_back(c.input);
    all_errors += error_line;
  }
  all_of_them.push_back("ep01.sub");
  const ProgramRun run = Run(all_of_them);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.errors, all_errors);
  EXPECT_EQ(Bytes("ep01.srt").substr(0, 3), "1\r\n");
}

// As an unprivileged user, since root may read any file.
TEST_F(BatchTest, AnInputThatMayNotBeReadIsAFailedInput) {
  namespace fs = std::filesystem;
  const uid_t user = UnprivilegedUser();
  if (!CanRunAsUser(user)) {
    GTEST_SKIP() << "the program cannot be started as user " << user
                 << " (no right to change ids, or a temporary folder that user cannot reach),"
                 << " so a file that may not be read cannot be tried";
  }
  WriteFileBytes(folder_.File("locked.sub"), kCues);
  fs::permissions(folder_.File("locked.sub"), fs::perms::none);
  fs::permissions(folder_.Path(), fs::perms::owner_all | fs::perms::others_read |
                                      fs::perms::others_exec);
  RivletProcess program({.folder = folder_.Path(),
                         .arguments = {"-f", "srt", "-r", "25", "locked.sub"},
                         .user = user});
  const ProgramRun run = program.Finish();
  fs::permissions(folder_.Path(), fs::perms::owner_all);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.errors, "rivlet: locked.sub: Permission denied\n");
}

// Before anything is converted, the run knows its inputs and its template by
// what they are, not by name: no output replaces one of them, whether the
// output's name is a symbolic link, a hard link or another spelling of it.
TEST(BatchRefusals, AnOutputNeverReplacesAnInputOrTheTemplate) {
  namespace fs = std::filesystem;
  const std::string template_bytes = "#Head\r\nBEGIN\r\n<TEXT>\r\nEND\r\n";
  struct Case {
    std::string name;
    Arguments arguments;
    std::string errors;
    // Made before the run: a link's name and what it links to.
    std::vector<std::pair<std::string, std::string>> symbolic_links = {};
    std::vector<std::pair<std::string, std::string>> hard_links = {};
    // Converted all the same: the output, and the run that makes "alone" of its input.
    std::string converted = {};
    Arguments alone = {};
  };
  const std::vector<Case> cases = {
      {"another input",
       {"-f", "subsonic", "-r", "25", "-d", "s2", "s1/ep01.sub", "s1/ep02.sub", "s2/ep01.sub"},
       "rivlet: s1/ep01.sub: output would overwrite the input s2/ep01.sub\n"
       "rivlet: s2/ep01.sub: output would overwrite the input s2/ep01.sub"
       " (use --in-place, -o or -d)\n",
       {}, {}, "s2/ep02.sub", {"-f", "subsonic", "-r", "25", "-o", "alone", "s1/ep02.sub"}},
      {"another spelling",
       {"-f", "subsonic", "-r", "25", "-d", "./s2/", "s1/ep01.sub", "s2/../s2/ep01.sub"},
       "rivlet: s1/ep01.sub: output would overwrite the input s2/../s2/ep01.sub\n"
       "rivlet: s2/../s2/ep01.sub: output would overwrite the input s2/../s2/ep01.sub"
       " (use --in-place, -o or -d)\n"},
      {"a folder through a symbolic link",
       {"-f", "subsonic", "-r", "25", "-d", "alias", "s1/ep01.sub", "s2/ep01.sub"},
       "rivlet: s1/ep01.sub: output would overwrite the input s1/ep01.sub"
       " (use --in-place, -o or -d)\n"
       "rivlet: s2/ep01.sub: output would overwrite the input s1/ep01.sub\n",
       {{"alias", "s1"}}},
      {"a hard link of another input",
       {"-f", "subsonic", "-r", "25", "-d", "s2", "s1/ep01.sub", "other.sub"},
       "rivlet: s1/ep01.sub: output would overwrite the input other.sub\n",
       {}, {{"other.sub", "s2/ep01.sub"}}, "s2/other.sub",
       {"-f", "subsonic", "-r", "25", "-o", "alone", "other.sub"}},
      {"the template",
       {"-f", "custom", "--template=t/ep.txt", "t/ep.sub", "s1/ep01.sub"},
       "rivlet: t/ep.sub: output would overwrite the template t/ep.txt\n",
       {}, {}, "s1/ep01.txt",
       {"-f", "custom", "--template=t/ep.txt", "-o", "alone", "s1/ep01.sub"}},
      {"the template through a symbolic link",
       {"-f", "custom", "--template", "template.txt", "t/ep.sub"},
       "rivlet: t/ep.sub: output would overwrite the template template.txt\n",
       {{"template.txt", "t/ep.txt"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    for (const char* sub_folder : {"s1", "s2", "t"}) fs::create_directory(folder.File(sub_folder));
    const std::vector<std::pair<std::string, std::string>> files = {
        {"s1/ep01.sub", std::string(kCues)},
        {"s1/ep02.sub", "{0}{25}Second"},
        {"s2/ep01.sub", "{0}{25}Other season"},
        {"t/ep.sub", std::string(kCues)},
        {"t/ep.txt", template_bytes},
    };
    for (const auto& [name, bytes] : files) WriteFileBytes(folder.File(name), bytes);
    for (const auto& [name, target] : c.symbolic_links) {
      fs::create_symlink(target, folder.File(name));
    }
    for (const auto& [name, target] : c.hard_links) {
      fs::create_hard_link(folder.File(target), folder.File(name));
    }
    const ProgramRun run = RunRivletWithArguments(folder.Path(), c.arguments);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.errors, c.errors);
    for (const auto& [name, bytes] : files) {
      EXPECT_EQ(ReadFileBytes(folder.File(name)), bytes) << name;
    }
    if (c.converted.empty()) continue;
    ASSERT_EQ(RunRivletWithArguments(folder.Path(), c.alone).exit_code, 0);
    const std::string extension = c.converted.substr(c.converted.rfind('.'));
    EXPECT_EQ(ReadFileBytes(folder.File(c.converted)),
              ReadFileBytes(folder.File("alone" + extension)));
  }
}

TEST_F(BatchTest, HelpVersionAndFormatListGoToStandardOutput) {
  const ProgramRun version = Run({"--version"});
  EXPECT_EQ(version.output, "rivlet " RIVLET_VERSION "\n");
  EXPECT_EQ(version.exit_code, 0);
  const ProgramRun formats = Run({"--list-formats"});
  EXPECT_EQ(formats.exit_code, 0);
  EXPECT_EQ(formats.errors, "");
  EXPECT_EQ(formats.output, FormatListText());
  const ProgramRun help = Run({"-h", "--bogus"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.errors, "");
  EXPECT_TRUE(help.output.starts_with("Usage: rivlet [OPTIONS] INPUT...\n")) << help.output;
  EXPECT_TRUE(help.output.ends_with(FormatListText()));
  EXPECT_NE(help.output.find("1 when any\ninput failed"), std::string::npos);
}

// Splits a --list-formats line at its runs of two or more spaces.
std::vector<std::string> Columns(std::string_view line) {
  std::vector<std::string> columns;
  std::size_t at = line.find_first_not_of(' ');
  while (at != std::string_view::npos) {
    const std::size_t gap = line.find("  ", at);
    // If no further gap follows, npos - at exceeds what is left of the line, and substr stops at
    // its end.
    columns.emplace_back(line.substr(at, gap - at));
    at = gap == std::string_view::npos ? gap : line.find_first_not_of(' ', gap);
  }
  return columns;
}

TEST(BatchDocumentation, FormatListHelpAndManualPageAgreeWithTheFormatTable) {
  const auto formats = ListedFormats();
  const std::string list = FormatListText();
  const std::string help = HelpText();
  const std::string manual = ReadFileBytes(RIVLET_MANUAL_PAGE);
  const std::size_t rate_option = manual.find("\n.BI \\-r ");
  ASSERT_NE(rate_option, std::string::npos);
  const std::string rate_paragraph =
      manual.substr(rate_option, manual.find("\n.TP", rate_option + 1) - rate_option);
  // The FORMATS section lists the table's entries in its order, and nothing else.
  const std::size_t section_start = manual.find("\n.SH FORMATS\n");
  ASSERT_NE(section_start, std::string::npos);
  const std::size_t first_entry = manual.find("\n.TP\n", section_start);
  const std::size_t section_end = manual.find("\n.SH ", section_start + 1);
  ASSERT_LT(first_entry, section_end);
  std::string table_entries;
  std::size_t line_start = 0;
  for (const Format* listed : formats) {
    const Format& format = *listed;
    // The formats only batch mode offers have no number.
    const bool in_menu = format.menu_number != kNotInMenu;
    const std::string number = std::to_string(format.menu_number);
    const std::size_t line_end = list.find('\n', line_start);
    ASSERT_NE(line_end, std::string::npos);
    const std::string reads_and_writes =
        format.Reads() ? (format.write != nullptr ? "read,write" : "read") : "write";
    std::vector<std::string> columns = {std::string(format.name), std::string(format.label),
                                        std::string(format.extension), reads_and_writes};
    if (in_menu) columns.insert(columns.begin(), number);
    EXPECT_EQ(Columns(std::string_view(list).substr(line_start, line_end - line_start)), columns);
    line_start = line_end + 1;
    table_entries += "\n.TP\n" +
                     (in_menu ? ".BR " + std::string(format.name) + " \" (" + number + ")\""
                              : ".B " + std::string(format.name)) +
                     "\n" + std::string(format.label) + ", written to \\fIBASE\\fP" +
                     std::string(format.extension);
    EXPECT_NE(help.find(format.label), std::string::npos) << format.label;
    // The -r paragraph names in bold exactly the formats that can do without a rate.
    const bool named_bold = rate_paragraph.find("\n.B " + std::string(format.name) + "\n") !=
                                std::string::npos ||
                            rate_paragraph.find("\n.BR " + std::string(format.name) + " ") !=
                                std::string::npos;
    EXPECT_EQ(named_bold, format.frame_rate != FrameRateNeed::kAlways) << format.name;
  }
  EXPECT_EQ(line_start, list.size());
  EXPECT_EQ(manual.substr(first_entry, section_end - first_entry), table_entries);
  EXPECT_NE(manual.find("menu number from 1 to " + std::to_string(MenuFormats().size()) + ".\n"),
            std::string::npos);
  EXPECT_TRUE(manual.starts_with(".TH RIVLET 1 \"\" \"rivlet " RIVLET_VERSION "\" "))
      << manual.substr(0, manual.find('\n'));
}

// Runs rivlet in folder with standard output appended to the file stdout_name
// and, where given, standard input read from stdin_name from stdin_offset on,
// its errors into errors.txt; its exit code. The temporary folder is one that
// does not exist: nothing is spooled.
int RunWithStandardOutputOnto(const std::string& folder, const std::vector<std::string>& arguments,
                              const std::string& stdout_name, const std::string& stdin_name,
                              off_t stdin_offset = 0) {
  std::vector<const char*> argv = {RIVLET_BINARY};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    const int out = open(stdout_name.c_str(), O_WRONLY | O_APPEND);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(127);
    const int errors = open("errors.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errors < 0 || dup2(errors, STDERR_FILENO) < 0) _exit(127);
    if (!stdin_name.empty()) {
      const int in = open(stdin_name.c_str(), O_RDONLY);
      if (in < 0 || lseek(in, stdin_offset, SEEK_SET) < 0 || dup2(in, STDIN_FILENO) < 0) _exit(127);
    }
    if (setenv("TMPDIR", "no such folder", 1) != 0) _exit(127);
    execv(RIVLET_BINARY, const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// As cat refuses it: an output appended to an input would be read as it grows.
TEST_F(BatchTest, StandardOutputOntoAnInputIsRefusedBeforeAnythingIsWritten) {
  WriteFileBytes(folder_.File("a.sub"), kCues);
  WriteFileBytes(folder_.File("b.sub"), kCues);
  WriteFileBytes(folder_.File("other.srt"), "");
  struct Case {
    Arguments arguments;
    std::string stdout_name;
    std::string stdin_name;
    std::string errors;
  };
  const std::vector<Case> cases = {
      {{"-f", "srt", "-r", "25", "-o", "-", "a.sub"}, "a.sub", "",
       "rivlet: a.sub: standard output is this input; nothing was written\n"},
      {{"-f", "srt", "-r", "25", "-"}, "a.sub", "a.sub",
       "rivlet: standard input: standard output is this input; nothing was written\n"},
      {{"-f", "srt", "-r", "25", "--join", "-o", "-", "a.sub", "b.sub"}, "b.sub", "",
       "rivlet: a.sub: standard output is the input b.sub; nothing was written\n"},
      {{"-f", "srt", "-r", "25", "-o", "-", "a.sub"}, "other.srt", "", ""},
  };
  for (const Case& c : cases) {
    WriteFileBytes(folder_.File("other.srt"), "");
    EXPECT_EQ(RunWithStandardOutputOnto(folder_.Path().string(), c.arguments, c.stdout_name,
                                        c.stdin_name),
              c.errors.empty() ? 0 : 1)
        << Shown(c.arguments);
    EXPECT_EQ(Bytes("errors.txt"), c.errors) << Shown(c.arguments);
    EXPECT_EQ(Bytes("a.sub"), kCues) << Shown(c.arguments);
    EXPECT_EQ(Bytes("b.sub"), kCues) << Shown(c.arguments);
  }
  EXPECT_EQ(Bytes("other.srt"), kCuesAsSubRip);
}

// Detection looks at the first 64 KiB of standard input: an endless input
// that no reader takes there ends the run, and a long one it takes is read
// whole, a regular file in place from where its position stands.
TEST_F(BatchTest, StandardInputIsRefusedOnItsFirstBytes) {
  WriteFileBytes(folder_.File("out.txt"), "");
  EXPECT_EQ(RunWithStandardOutputOnto(folder_.Path().string(), {"-f", "srt", "-"}, "out.txt",
                                      "/dev/zero"),
            1);
  EXPECT_EQ(Bytes("errors.txt"),
            "rivlet: standard input: not a subtitle format Rivlet reads (--from NAME forces one)\n");
  EXPECT_EQ(Bytes("out.txt"), "");
  std::string cues;
  for (int cue = 1; cue <= 5000; ++cue) {
    cues += std::to_string(cue) + "\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\n\r\n";
  }
  ASSERT_GT(cues.size(), std::size_t{64} << 10);
  WriteFileBytes(folder_.File("long.srt"), cues);
  EXPECT_EQ(RunWithStandardOutputOnto(folder_.Path().string(), {"-f", "srt", "-"}, "out.txt",
                                      "long.srt"),
            0);
  EXPECT_EQ(Bytes("out.txt"), cues);
  const std::string skipped = "read before rivlet starts\r\n";
  WriteFileBytes(folder_.File("after.srt"), skipped + cues);
  WriteFileBytes(folder_.File("out.txt"), "");
  EXPECT_EQ(RunWithStandardOutputOnto(folder_.Path().string(), {"-f", "srt", "-"}, "out.txt",
                                      "after.srt", static_cast<off_t>(skipped.size())),
            0);
  EXPECT_EQ(Bytes("out.txt"), cues);
}

// A pseudo-terminal as standard input, output and error, the way a user runs
// a script: batch mode must leave its settings alone and draw nothing on it.
TEST_F(BatchTest, LeavesATerminalAsItFindsIt) {
  const int controller = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(controller, 0);
  ASSERT_EQ(grantpt(controller), 0);
  ASSERT_EQ(unlockpt(controller), 0);
  const std::string terminal_name = ptsname(controller);
  const int terminal = open(terminal_name.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  termios before {};
  ASSERT_EQ(tcgetattr(terminal, &before), 0);
  const std::string folder = folder_.Path().string();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();
    const int own_terminal = open(terminal_name.c_str(), O_RDWR);
    dup2(own_terminal, STDIN_FILENO);
    dup2(own_terminal, STDOUT_FILENO);
    dup2(own_terminal, STDERR_FILENO);
    if (chdir(folder.c_str()) != 0) _exit(127);
    execl(RIVLET_BINARY, RIVLET_BINARY, "-f", "srt", "-r", "25", "ep01.sub", "gone.sub",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  termios after {};
  ASSERT_EQ(tcgetattr(terminal, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  // What the program sent reaches the controller side shortly after; half a
  // second of silence ends the collection.
  std::string shown;
  pollfd waiting{controller, POLLIN, 0};
  while (poll(&waiting, 1, 500) > 0) {
    char buffer[4096];
    const ssize_t count = read(controller, buffer, sizeof buffer);
    if (count <= 0) break;
    shown.append(buffer, static_cast<std::size_t>(count));
  }
  EXPECT_EQ(shown, "rivlet: gone.sub: file not found\r\n");
  EXPECT_EQ(Bytes("ep01.srt").substr(0, 3), "1\r\n");
  close(terminal);
  close(controller);
}

}  // namespace
