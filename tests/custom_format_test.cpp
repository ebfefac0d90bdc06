#include "formats/custom/custom_format.h"
#include "formats/microdvd/microdvd_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_run.h"
#include "support/temp_folder.h"
#include "support/writer_output.h"

namespace {

// Leaves the time mode at its default, in which the frame texts of the cue go into the output as
// they stand.
TemplateFilling FrameBased(std::string_view new_line_token = "") {
  TemplateFilling filling;
  filling.new_line_token = new_line_token;
  return filling;
}

// The structure is turned into a clock style here, once, so the tests below also cover the choice
// that ClockStyleForTimeStructure makes.
TemplateFilling TimeBased(std::string_view time_structure, std::string_view new_line_token = "") {
  TemplateFilling filling;
  filling.time_mode = TimeMode::kTimeBased;
  filling.clock_style = ClockStyleForTimeStructure(time_structure);
  filling.new_line_token = new_line_token;
  return filling;
}

// Converts input_bytes in a fresh folder, the header lines written first as the
// dialogue writes them, and gives back the bytes of the output file.
std::string ConvertFile(std::string_view input_bytes,
                        std::initializer_list<std::string_view> header_lines,
                        const std::vector<std::string_view>& template_lines,
                        const TemplateFilling& filling, double frame_rate = 25.0) {
  TempFolder folder;
  WriteFileBytes(folder.File("input.sub"), input_bytes);
  StringList custom_template = StringList::CreateList();
  StringNode* cursor = custom_template.ListHead();
  for (std::string_view line : template_lines) {
    custom_template.InsertAfter(cursor, line);
    cursor = custom_template.NextNode(cursor);
  }
  const InputFile input(folder.File("input.sub"));
  Conversion conversion(input, folder.File("output"), ".txt");
  conversion.ReadCuesWith(OpenMicroDvdReader);
  for (std::string_view line : header_lines) conversion.Output().Line(line);
  ConvertThroughTemplate(conversion, custom_template, filling, frame_rate);
  conversion.Finish();
  return ReadFileBytes(folder.File("output.txt"));
}

// The output lines of one cue line converted through the template lines.
std::vector<std::string> FillTemplate(std::string_view cue_line,
                                      const std::vector<std::string_view>& template_lines,
                                      const TemplateFilling& filling, double frame_rate = 25.0) {
  // No header lines are passed, so every line that comes back stems from the template.
  const std::string written = ConvertFile(cue_line, {}, template_lines, filling, frame_rate);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < written.size();) {
    const std::size_t end = written.find("\r\n", start);
    // Without the break, npos + 2 would wrap round to 1 and the loop would never end.
    if (end == std::string::npos) {
      ADD_FAILURE() << "no line end after " << written.substr(start);
      break;
    }
    lines.push_back(written.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(CustomFormatReplaceBar, PutsTheTokenInPlaceOfTheFirstBar) {
  struct Case {
    std::string text;
    std::string_view token;
    std::string expected;
  };
  // Only the first bar gives way, and an empty token simply removes it. In the last case 250
  // letters, four of the token and "bc" make 256, so the "c" is cut off.
  const Case cases[] = {
      {"a|b", "/", "a/b"},
      {"a|b|c", "//", "a//b|c"},
      {"|", "", ""},
      {"a|b", "|", "a|b"},
      {"no bar", "/", "no bar"},
      {std::string(250, 'a') + "|bc", "<br>", std::string(250, 'a') + "<br>b"},
  };
  for (const Case& c : cases) {
    // Fresh fields for each case, since ReplaceBar changes the text in place.
    TemplateFields fields;
    fields.text = c.text;
    ReplaceBar(fields, c.token);
    EXPECT_EQ(fields.text.ToString(), c.expected) << c.text;
  }
}

TEST(CustomFormatConversion, WorkedExampleGoldenFiles) {
  const std::string input = GoldenFile("custom/example.sub");
  // The empty third template line writes an empty line after each cue.
  const std::initializer_list<std::string_view> template_lines = {"<START> --> <END>", "<TEXT>",
                                                                  ""};
  EXPECT_EQ(ConvertFile(input, {"#Custom"}, template_lines, TimeBased("hh:mm:ss,mss", "//")),
            GoldenFile("custom/example_time_based.txt"));
  EXPECT_EQ(ConvertFile(input, {"#Custom"}, template_lines, FrameBased("//")),
            GoldenFile("custom/example_frame_based.txt"));
}

TEST(CustomFormatConversion, TimeStructurePicksTheClockStyle) {
  struct Case {
    std::string_view time_structure;
    std::string_view clock;
  };
  // Frame 1234 at 25 frames per second is 49.36 seconds. The structure must match exactly:
  // capitals, a trailing space, or a comma before "ms" instead of "mss" all fall back to the style
  // that an empty answer gives, "00:00:49.36".
  const Case cases[] = {
      {"hh:mm:ss,mss", "00:00:49,360"}, {"h:mm:ss.ms", "0:00:49.36"},
      {"hh:mm:ss", "00:00:49"},         {"hh:mm:ss:ms", "00:00:49:36"},
      {"", "00:00:49.36"},              {"HH:MM:SS,MSS", "00:00:49.36"},
      {"hh:mm:ss ", "00:00:49.36"},     {"hh:mm:ss,ms", "00:00:49.36"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FillTemplate("{1234}{1300}x", {"<START>"}, TimeBased(c.time_structure)),
              Lines{std::string(c.clock)})
        << '"' << c.time_structure << '"';
  }
}

TEST(CustomFormatConversion, FillsTheTemplateLines) {
  struct Case {
    const char* name;
    std::string_view cue_line;
    std::initializer_list<std::string_view> template_lines;
    std::string_view new_line_token;
    Lines expected;
  };
  // The start is filled first, then the end, then the text, each at its first placeholder only. So
  // an empty start turns "<EN<START>D>" into "<END>", which the end then fills with 7, while
  // placeholders that arrive with the text come too late to be filled. Bars carry over from line
  // to line: with the token "[|]", "x|y" becomes "x[|]y", and the next line finds the bar inside
  // the token and gives "x[[|]]y".
  const Case cases[] = {
      {"each template line replaces one more bar", "{0}{0}a|b|c", {"<TEXT>", "<TEXT>"}, "/",
       {"a/b|c", "a/b/c"}},
      {"an empty token joins the lines", "{1}{2}a|b", {"<START> <TEXT>"}, "", {"1 ab"}},
      {"a token holding a bar is found again", "{0}{0}x|y", {"<TEXT>", "<TEXT>"}, "[|]",
       {"x[|]y", "x[[|]]y"}},
      {"lines without <TEXT> still replace a bar", "{0}{0}a|b|c", {"", "plain", "<TEXT>"}, "/",
       {"", "plain", "a/b/c"}},
      {"only the first placeholder is filled", "{5}{9}Hi", {"<START><START>"}, "", {"5<START>"}},
      {"every placeholder once", "{5}{9}Hi", {"<TEXT> <END> <START> <END>"}, "", {"Hi 9 5 <END>"}},
      {"frame texts keep their leading zeros", "{0050}{0100}Hi", {"<START>-<END>"}, "",
       {"0050-0100"}},
      {"frame texts as written", "{x}{-3}Hi", {"<START>|<END>"}, "", {"x|-3"}},
      {"placeholders in the subtitle stay", "{1}{2}<START><END>", {"<TEXT><END>"}, "",
       {"<START><END>2"}},
      {"an empty frame text can join a placeholder", "{}{7}x", {"<EN<START>D>"}, "", {"7"}},
      {"a frame text can hold a placeholder", "{<END>}{7}x", {"<START>"}, "", {"7"}},
      {"a clock field never forms one", "{25}{50}x", {"<<START>>"}, "", {"<25>"}},
      {"placeholders match in capitals only", "{1}{2}Hi", {"<start> <End> <text>"}, "",
       {"<start> <End> <text>"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FillTemplate(c.cue_line, c.template_lines, FrameBased(c.new_line_token)), c.expected)
        << c.name;
  }
}

// Each limit is reached by a different field: the text, the start frame and the new line token.
TEST(CustomFormatConversion, AGrowingLineIsCutTo255) {
  const std::string text(200, 't');
  const std::string filler(120, 'f');
  // The start and the filler take 5 + 120 characters, which leaves room for 130 of the 200
  // letters.
  const Lines lines =
      FillTemplate("{12345}{2}" + text, {"<START>" + filler + "<TEXT>"}, FrameBased());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "12345" + filler + std::string(255 - 5 - 120, 't'));

  // Filling cuts after every step: a line that the start field pushes past 255
  // loses its "<TEXT>", though the text would have fitted.
  const Lines cut_early = FillTemplate("{12345678}{2}", {std::string(242, 'L') + "<START><TEXT>"},
                                       FrameBased());
  // 242 letters, eight digits and the six of "<TEXT>" make 256, so the closing bracket is lost and
  // the text step finds no placeholder.
  EXPECT_EQ(cut_early, Lines{std::string(242, 'L') + "12345678<TEXT"});

  // The token can push the cue text itself past 255.
  const std::string token(100, '/');
  const Lines joined = FillTemplate("{0}{0}" + std::string(100, 'a') + "|" + std::string(100, 'b'),
                                    {"<TEXT>"}, FrameBased(token));
  // 100 letters and 100 slashes leave 55 places for the second display line.
  EXPECT_EQ(joined, Lines{std::string(100, 'a') + token + std::string(55, 'b')});
}

// A clock time is made right in the output, its length known only then: a line
// that it pushes past 255 is still cut as filling in turn cuts it.
TEST(CustomFormatConversion, AClockThatPushesTheLinePast255IsCut) {
  // The clock takes twelve characters, so 240 + 12 leaves three for "<TE", and "text" is never put
  // in.
  const Lines cut_early = FillTemplate("{1234}{2}text", {std::string(240, 'L') + "<START><TEXT>"},
                                       TimeBased("hh:mm:ss,mss"));
  EXPECT_EQ(cut_early, Lines{std::string(240, 'L') + "00:00:49,360<TE"});

  // At a tiny rate the hours fill the whole field.
  const Lines huge = FillTemplate("{1}{2}text", {"<START>-<TEXT>"}, TimeBased("hh:mm:ss"), 1e-300);
  EXPECT_EQ(huge, Lines{"2" + std::string(254, '7')});
}

// A long template goes out a cue at a time in more than one piece: the count
// of bars replaced carries on from one piece to the next.
TEST(CustomFormatConversion, EveryLineOfALongTemplateReplacesOneMoreBar) {
  constexpr std::size_t kTemplateLines = 60;
  const std::vector<std::string_view> template_lines(kTemplateLines, "<START>-<END>:<TEXT>");
  std::string text = "a";
  // 63 bars for 60 template lines, so even the last line has a bar to replace and three are left
  // over to show that no line took more than one.
  for (std::size_t bar = 0; bar < kTemplateLines + 3; ++bar) text += "|a";
  Lines expected;
  std::string replaced = text;
  for (std::size_t line = 0; line < kTemplateLines; ++line) {
    // The expected text is kept from one line to the next and loses one bar each time, as the cue
    // text should.
    replaced[replaced.find('|')] = '/';
    expected.push_back("10-20:" + replaced);
  }
  EXPECT_EQ(FillTemplate("{10}{20}" + text, template_lines, FrameBased("/")), expected);
  const Lines timed =
      FillTemplate("{10}{20}" + text, template_lines, TimeBased("hh:mm:ss,mss", "/"));
  ASSERT_EQ(timed.size(), kTemplateLines);
  // Frames 10 and 20 are 0.4 and 0.8 seconds. The six characters dropped are "10-20:", so the text
  // behind the clocks must equal that of the frame-based run.
  EXPECT_EQ(timed.back(), "00:00:00,400-00:00:00,800:" + expected.back().substr(6));
}

// Where lines may be longer than 255, so may a frame text: it is cut with its line.
TEST(CustomFormatConversion, AFrameTextLongerThanALineIsCut) {
  TempFolder folder;
  WriteFileBytes(folder.File("template.txt"), "BEGIN\n<START>|<END>\n<TEXT>\nEND\n");
  // The 7 stands at place 301, so it must not appear, and neither may the bar and the end frame
  // that the template puts after it. The second cue shows that the cut of one line does not affect
  // the next.
  const std::string long_frame = std::string(300, '0') + "7";
  WriteFileBytes(folder.File("input.sub"), "{" + long_frame + "}{9}x|y\n{10}{12}z\n");
  const std::vector<std::string> arguments = {
      "-f", "custom", "--clean", "--template", "template.txt", "--newline", "/", "-o", "output",
      "input.sub"};
  const ProgramRun run = RunRivletWithArguments(folder.Path(), arguments);
  // Stops the test here, since without a successful run there is no output worth comparing.
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(ReadFileBytes(folder.File("output.txt")),
            std::string(255, '0') + "\r\nx/y\r\n10|12\r\nz\r\n");
}

// A SubRip display line may hold bars of its own; they are sought a block of
// sixteen bytes at a time, so they are placed on each side of the block edges.
TEST(CustomFormatConversion, BarsInsideDisplayLinesAreReplacedInTurn) {
  // Counting from 0, the bars stand at 0, 15, 15, 16, 1 and 32, 31, nowhere, and 7. That covers
  // the first and last byte of a block, the first byte of the next ones, and a line of 40 without
  // any bar.
  const std::string display_lines[] = {
      "|" + std::string(14, 'a'),        std::string(15, 'b') + "|",
      std::string(15, 'c') + "|d",       std::string(16, 'e') + "|",
      "f|" + std::string(30, 'g') + "|", std::string(31, 'h') + "|" + std::string(17, 'i'),
      std::string(40, 'j'),              std::string(7, 'k') + "|" + std::string(3, 'l'),
  };
  TempFolder folder;
  WriteFileBytes(folder.File("template.txt"), "BEGIN\n<TEXT>\n<TEXT>\n<TEXT>\nEND\n");
  for (const std::string& line : display_lines) {
    // A second display line follows, so the break between the two must be replaced as well, in its
    // turn after the bars inside the first line.
    const std::string text = line + "\r\nnext";
    WriteFileBytes(folder.File("input.srt"),
                   "1\r\n00:00:01,000 --> 00:00:02,000\r\n" + text + "\r\n\r\n");
    const std::vector<std::string> arguments = {
        "-f", "custom", "--from", "srt", "--template", "template.txt", "--newline", "/",
        "-o", "output", "input.srt"};
    const ProgramRun run = RunRivletWithArguments(folder.Path(), arguments);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    // The line break counts as one more bar. For "f|...|" this makes three, one for each template
    // line; a line without bars uses up its only one on the first template line and repeats the
    // result on the other two.
    std::string replaced = line + "|next";
    std::string expected;
    for (int template_line = 0; template_line < 3; ++template_line) {
      const std::size_t bar = replaced.find('|');
      if (bar != std::string::npos) replaced[bar] = '/';
      expected += replaced + "\r\n";
    }
    EXPECT_EQ(ReadFileBytes(folder.File("output.txt")), expected) << line;
    // Removed so that the next round cannot read the output of this one.
    std::filesystem::remove(folder.File("output.txt"));
  }
}

TEST(CustomFormatConversion, EveryCueStartsFromItsOwnText) {
  // Both cues have their first bar replaced: the count of bars replaced starts again with each
  // cue, and nothing of "a+b" reaches the second.
  EXPECT_EQ(ConvertFile("{1}{2}a|b\r\n{3}{4}c|d", {}, {"<TEXT>"}, FrameBased("+")),
            "a+b\r\nc+d\r\n");
}

// With no template lines a cue writes nothing, not even an empty line, so the output of three cues
// is the header alone, and without a header it is an empty file.
TEST(CustomFormatConversion, AnEmptyTemplateLeavesOnlyTheHeaderLines) {
  EXPECT_EQ(ConvertFile("{1}{2}a\r\n{3}{4}b\r\n{5}{6}c\r\n", {"one", "", "two"}, {}, FrameBased()),
            "one\r\n\r\ntwo\r\n");
  EXPECT_EQ(ConvertFile("{1}{2}a\r\n", {}, {}, FrameBased()), "");
}

// The line end after the last cue does not start another one, but a further empty line does, with
// empty frames and text, hence ":". An input of no bytes still counts as one empty cue and gives
// "[]".
TEST(CustomFormatConversion, EveryInputLineIsOneCue) {
  // No header: the file begins with the first cue; a last empty line is a cue too.
  EXPECT_EQ(ConvertFile("{1}{2}a\r\n{3}{4}b\r\n\r\n", {}, {"<START>:<TEXT>"}, FrameBased()),
            "1:a\r\n3:b\r\n:\r\n");
  EXPECT_EQ(ConvertFile("", {}, {"[<TEXT>]"}, FrameBased()), "[]\r\n");
}

namespace {

constexpr std::string_view kDownArrow = "\x1b[B";

// The main dialogue up to the custom format: input file, rate, output name,
// 21 steps down the menu, start.
std::string KeysToCustomFormat(std::string_view down_key = "P") {
  // Each "\r" is the Enter that closes an answer: file name, frame rate, output name.
  std::string keys = "input.sub\r25\routput\r";
  for (int step = 0; step < 21; ++step) keys += down_key;
  // The "s" starts the conversion with the entry then highlighted; what follows it answers the
  // questions of the custom format.
  return keys + "s";
}

// Answers of the custom dialogue, each line ended by Enter.
std::string TypedLines(std::initializer_list<std::string_view> lines) {
  std::string keys;
  // An empty entry becomes a lone Enter, which is how an empty template line or an empty token is
  // typed.
  for (std::string_view line : lines) keys.append(line).append("\r");
  return keys;
}

}  // namespace

// The answers must come in the order of the questions: "y" for the ReadMe, header lines up to
// BEGIN, template lines up to END, "t" for time-based, then the time structure and the token. "y"
// and "t" are single keys without Enter.
TEST(CustomFormatDialogue, WorkedExampleTimeBased) {
  TempFolder folder;
  WriteFileBytes(folder.File("input.sub"), GoldenFile("custom/example.sub"));
  const ProgramRun run =
      RunRivlet(folder.Path(),
                KeysToCustomFormat() + "y" +
                    TypedLines({"#Custom", "BEGIN", "<START> --> <END>", "<TEXT>", "", "END"}) +
                    "t" + TypedLines({"hh:mm:ss,mss", "//"}));
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(folder.File("output.txt")), GoldenFile("custom/example_time_based.txt"));
}

// Moves down the menu with the arrow key instead of "P", and after "f" types only the token.
TEST(CustomFormatDialogue, WorkedExampleFrameBased) {
  TempFolder folder;
  WriteFileBytes(folder.File("input.sub"), GoldenFile("custom/example.sub"));
  const ProgramRun run =
      RunRivlet(folder.Path(),
                KeysToCustomFormat(kDownArrow) + "y" +
                    TypedLines({"#Custom", "BEGIN", "<START> --> <END>", "<TEXT>", "", "END"}) +
                    "f" + TypedLines({"//"}));
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(folder.File("output.txt")), GoldenFile("custom/example_frame_based.txt"));
  // No time structure is asked for in frame-based mode.
  EXPECT_EQ(run.output.find("Time Structure: "), std::string::npos);
}

TEST(CustomFormatDialogue, AnswersGiveTheOutput) {
  struct Case {
    const char* name;
    std::string input;
    std::string answers;  // after the ReadMe question
    std::string output;
  };
  const std::string long_start(120, '1');
  const std::string long_end(120, '2');
  // In the first case everything before the exact word BEGIN is a header line, even END; after it
  // a second BEGIN is an ordinary template line, and only the exact END closes the template. In
  // the last case the two frames take 240 characters. The cut after the end field leaves nine of
  // the 100 "x", and the text of eleven then pushes out five more: 240 + 11 + 4 = 255.
  const Case cases[] = {
      {"BEGIN and END only as whole capital lines", "{1}{2}Hi",
       TypedLines(
           {"begin", " BEGIN", "BEGIN ", "END", "BEGIN", "BEGIN", "end", "END ", "<TEXT>", "END"}) +
           "f" + TypedLines({""}),
       "begin\r\n BEGIN\r\nBEGIN \r\nEND\r\nBEGIN\r\nend\r\nEND \r\nHi\r\n"},
      {"each template line replaces one more bar", "{1}{2}a|b|c",
       TypedLines({"BEGIN", "<TEXT>", "<TEXT>", "END"}) + "f" + TypedLines({"/"}),
       "a/b|c\r\na/b/c\r\n"},
      {"a token holding a bar", "{1}{2}x|y",
       TypedLines({"BEGIN", "<TEXT>", "<TEXT>", "END"}) + "F" + TypedLines({"[|]"}),
       "x[|]y\r\nx[[|]]y\r\n"},
      {"only the first placeholder", "{5}{9}Hi",
       TypedLines({"BEGIN", "<START><START>", "END"}) + "f" + TypedLines({""}), "5<START>\r\n"},
      {"leading zeros kept", "{0050}{0100}Hi",
       TypedLines({"BEGIN", "<START> <END>", "END"}) + "f" + TypedLines({""}), "0050 0100\r\n"},
      {"empty template", "{1}{2}a\r\n{3}{4}b\r\n",
       TypedLines({"head", "BEGIN", "END"}) + "f" + TypedLines({""}), "head\r\n"},
      {"srt clock", "{1234}{1300}x",
       TypedLines({"BEGIN", "<START>", "END"}) + "t" + TypedLines({"hh:mm:ss,mss", ""}),
       "00:00:49,360\r\n"},
      {"ssa clock", "{1234}{1300}x",
       TypedLines({"BEGIN", "<START>", "END"}) + "T" + TypedLines({"h:mm:ss.ms", ""}),
       "0:00:49.36\r\n"},
      {"psb clock", "{1234}{1300}x",
       TypedLines({"BEGIN", "<START>", "END"}) + "t" + TypedLines({"hh:mm:ss", ""}),
       "00:00:49\r\n"},
      {"colon clock", "{1234}{1300}x",
       TypedLines({"BEGIN", "<START>", "END"}) + "t" + TypedLines({"hh:mm:ss:ms", ""}),
       "00:00:49:36\r\n"},
      {"unknown structure", "{1234}{1300}x",
       TypedLines({"BEGIN", "<START>", "END"}) + "t" + TypedLines({"HH:MM:SS", ""}),
       "00:00:49.36\r\n"},
      {"a line growing past 255", "{" + long_start + "}{" + long_end + "}" + std::string(11, 't'),
       TypedLines({"BEGIN", "<START><END><TEXT>" + std::string(100, 'x'), "END"}) + "f" +
           TypedLines({""}),
       long_start + long_end + std::string(11, 't') + "xxxx\r\n"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    WriteFileBytes(folder.File("input.sub"), c.input);
    // Everything up to the ReadMe question is the same for each case, so only the answers after it
    // differ.
    const ProgramRun run = RunRivlet(folder.Path(), KeysToCustomFormat() + "y" + c.answers);
    EXPECT_EQ(run.exit_code, 0) << c.name << "\n" << run.output;
    EXPECT_EQ(ReadFileBytes(folder.File("output.txt")), c.output) << c.name;
  }
}

TEST(CustomFormatDialogue, AnswerNoTouchesNoFile) {
  for (const char* answer : {"n", "N"}) {
    TempFolder folder;
    WriteFileBytes(folder.File("input.sub"), GoldenFile("custom/example.sub"));
    // The lines typed after the answer must be left unread: the output has to end with the ReadMe
    // question.
    const ProgramRun run =
        RunRivlet(folder.Path(), KeysToCustomFormat() + answer + TypedLines({"#Custom", "BEGIN"}));
    EXPECT_EQ(run.exit_code, 1) << answer;
    EXPECT_FALSE(std::filesystem::exists(folder.File("output.txt"))) << answer;
    EXPECT_TRUE(run.output.ends_with("Have You Read The ReadMe.txt File (Y Or N)? \n"))
        << run.output;
  }
  // An existing file of the output name stays as it was.
  TempFolder folder;
  WriteFileBytes(folder.File("input.sub"), GoldenFile("custom/example.sub"));
  WriteFileBytes(folder.File("output.txt"), "kept\r\n");
  EXPECT_EQ(RunRivlet(folder.Path(), KeysToCustomFormat() + "n").exit_code, 1);
  EXPECT_EQ(ReadFileBytes(folder.File("output.txt")), "kept\r\n");
}

// The input ends in the middle of the template: the program stops there. A
// file written in place (here: with a second hard link) holds the header lines
// typed; a file replaced whole is left as it was.
TEST(CustomFormatDialogue, HeaderLinesAreInTheFileBeforeTheTemplateIsDone) {
  for (const bool in_place : {true, false}) {
    SCOPED_TRACE(in_place ? "in place" : "replaced whole");
    TempFolder folder;
    WriteFileBytes(folder.File("input.sub"), GoldenFile("custom/example.sub"));
    WriteFileBytes(folder.File("output.txt"), "kept\r\n");
    if (in_place) {
      std::filesystem::create_hard_link(folder.File("output.txt"), folder.File("link.txt"));
    }
    // There is no END among the keys, so the template stays open when the input runs out. "<TEXT>"
    // was typed but must not be in the file, as template lines are written only once cues are
    // converted.
    const ProgramRun run =
        RunRivlet(folder.Path(),
                  KeysToCustomFormat() + "y" + TypedLines({"first", "second", "BEGIN", "<TEXT>"}));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(ReadFileBytes(folder.File("output.txt")),
              in_place ? "first\r\nsecond\r\n" : "kept\r\n");
  }
}

TEST(CustomFormatDialogue, RefusesToWriteOverTheInput) {
  TempFolder folder;
  const std::string input = GoldenFile("custom/example.sub");
  WriteFileBytes(folder.File("same.txt"), input);
  const ProgramRun run =
      RunRivlet(folder.Path(), "same.txt\r25\rsame\r" + std::string(21, 'P') + "sy" +
                                   TypedLines({"BEGIN", "<TEXT>", "END"}) + "f" + TypedLines({""}));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(ReadFileBytes(folder.File("same.txt")), input);
  // The refusal comes after the ReadMe question, before anything else is asked.
  EXPECT_NE(run.output.find("(Y Or N)? "), std::string::npos);
  EXPECT_EQ(run.output.find("Sample Text: "), std::string::npos);
}
