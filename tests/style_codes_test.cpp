#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/convert.h"
#include "formats/formats.h"
#include "formats/microdvd/microdvd_lines.h"
#include "formats/microdvd/microdvd_reader.h"
#include "pipeline/style_markup.h"
#include "platform/text_buffer.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

// Real-world inputs, each converted by the binary with its options into
// out + the format's extension.
struct RealWorldCase {
  std::string name;
  std::vector<std::string> options;
  std::string input;
  std::string extension;
  // The whole output, or for SAMI (whose header under --clean names the
  // character set) its text from "<BODY>" on.
  std::string expected;
  std::string expected_errors = {};
};

std::string SubRipCue(int number, const std::string& times, const std::string& text) {
  return std::to_string(number) + "\r\n" + times + "\r\n" + text + "\r\n\r\n";
}

const std::string kSsaHeader =
    "Synch Point: Side 1 0m00s\r\nCollisions: Normal\r\nTimer: 100.0000\r\n"
    "Style: Default,Arial,26,253436,0,16777215,0,-1,0,2,2,2,20,20,10,0,0\r\n";

std::string SsaDialogue(const std::string& times, const std::string& text) {
  return "Dialogue: Marked=0," + times + ",Default,NTP,0000,0000,0000,!Effect," + text + "\r\n";
}

const std::string kEveryCode =
    "{0}{25}{y:i}italic\r\n"
    "{25}{50}{y:b}bold\r\n"
    "{50}{75}{y:u}under\r\n"
    "{75}{100}{y:s}strike\r\n"
    "{100}{125}{c:$0000FF}red\r\n"
    "{125}{150}{f:Arial}face\r\n"
    "{150}{175}{s:20}size\r\n"
    "{175}{200}{P:0,0}top\r\n"
    "{200}{225}/slash\r\n"
    "{225}{250}{x:what}unknown\r\n"
    "{250}{275}{y:b,i}both\r\n"
    "{275}{300}{Y:i}one|two|three\r\n"
    "{300}{325}{y:i}one|{c:$00FF00}two\r\n";

const std::string kHtmlCharacters =
    "{0}{25}Tom & Jerry <3\r\n{25}{50}{y:i}a > b|{c:$0000FF}x --> y &amp; z\r\n";

std::vector<RealWorldCase> RealWorldCases() {
  std::string long_line_text(65536 - 7 - 1, 'x');
  for (int i = 0; i < 2000; ++i) long_line_text += "\xC3\xA9";  // é
  return {
      {"EachCodeInSubRip",
       {"--clean", "-f", "srt"},
       "{1}{1}25\r\n" + kEveryCode,
       ".srt",
       SubRipCue(1, "00:00:00,000 --> 00:00:01,000", "<i>italic</i>") +
           SubRipCue(2, "00:00:01,000 --> 00:00:02,000", "<b>bold</b>") +
           SubRipCue(3, "00:00:02,000 --> 00:00:03,000", "<u>under</u>") +
           SubRipCue(4, "00:00:03,000 --> 00:00:04,000", "<s>strike</s>") +
           SubRipCue(5, "00:00:04,000 --> 00:00:05,000", "<font color=\"#FF0000\">red</font>") +
           SubRipCue(6, "00:00:05,000 --> 00:00:06,000", "<font face=\"Arial\">face</font>") +
           SubRipCue(7, "00:00:06,000 --> 00:00:07,000", "<font size=\"20\">size</font>") +
           SubRipCue(8, "00:00:07,000 --> 00:00:08,000", "{\\an8}top") +
           SubRipCue(9, "00:00:08,000 --> 00:00:09,000", "<i>slash</i>") +
           SubRipCue(10, "00:00:09,000 --> 00:00:10,000", "unknown") +
           SubRipCue(11, "00:00:10,000 --> 00:00:11,000", "<b><i>both</i></b>") +
           SubRipCue(12, "00:00:11,000 --> 00:00:12,000",
                     "<i>one</i>\r\n<i>two</i>\r\n<i>three</i>") +
           SubRipCue(13, "00:00:12,000 --> 00:00:13,000",
                     "<i>one</i>\r\n<font color=\"#00FF00\">two</font>")},
      // SubStation's override tags hold until changed, across its breaks.
      {"EachCodeInSubStation",
       {"--legacy", "--styles=translate", "-r", "25", "-f", "ssa"},
       "{0}{25}{y:i}italic\r\n{75}{100}{y:s}strike\r\n{100}{125}{c:$0000FF}{f:Arial}{s:20}x\r\n"
       "{175}{200}{P:0,0}top\r\n{250}{275}{y:b,i}both\r\n{275}{300}{Y:i}one|two\r\n"
       "{300}{325}{y:i}one|two\r\n{325}{350}{y:u}{y:x}{Q:}plain\r\n",
       ".ssa",
       kSsaHeader + SsaDialogue("0:00:00.00,0:00:01.00", "{\\i1}italic") +
           SsaDialogue("0:00:03.00,0:00:04.00", "{\\s1}strike") +
           SsaDialogue("0:00:04.00,0:00:05.00", "{\\c&H0000FF&\\fnArial\\fs20}x") +
           SsaDialogue("0:00:07.00,0:00:08.00", "{\\an8}top") +
           SsaDialogue("0:00:10.00,0:00:11.00", "{\\i1\\b1}both") +
           SsaDialogue("0:00:11.00,0:00:12.00", "{\\i1}one/ntwo") +
           SsaDialogue("0:00:12.00,0:00:13.00", "{\\i1}one/n{\\i0}two") +
           SsaDialogue("0:00:13.00,0:00:14.00", "{\\u1}plain")},
      {"CodesInSami",
       {"--clean", "-r", "25", "-f", "smi"},
       "{0}{25}{y:i}a|{c:$FF0000}b|/c\r\n{25}{50}{Y:u}{s:9}d|e\r\n",
       ".smi",
       "<BODY>\r\n"
       "   <SYNC START=0>\r\n      <P><i>a</i><br><font color=\"#0000FF\">b</font><br><i>c</i>\r\n"
       "   <SYNC START=1000>\r\n      <P>&nbsp;\r\n"
       "   <SYNC START=1000>\r\n      <P><u>d</u><br><u>e</u>\r\n"
       "   <SYNC START=2000>\r\n      <P>&nbsp;\r\n"
       "</BODY>\r\n</SAMI>"},
      // WebVTT's text has "&", "<" and ">" as character references, never its tags.
      {"HtmlCharactersInWebVtt",
       {"-f", "vtt", "-r", "25"},
       kHtmlCharacters,
       ".vtt",
       "WEBVTT\r\n\r\n00:00:00.000 --> 00:00:01.000\r\nTom &amp; Jerry &lt;3\r\n\r\n"
       "00:00:01.000 --> 00:00:02.000\r\n<i>a &gt; b</i>\r\n"
       "<c.red>x --&gt; y &amp;amp; z</c>\r\n\r\n"},
      // SAMI is HTML to today's players: under --clean its text is escaped too.
      {"HtmlCharactersInCleanSami",
       {"--clean", "-r", "25", "-f", "smi"},
       kHtmlCharacters,
       ".smi",
       "<BODY>\r\n   <SYNC START=0>\r\n      <P>Tom &amp; Jerry &lt;3\r\n"
       "   <SYNC START=1000>\r\n      <P>&nbsp;\r\n"
       "   <SYNC START=1000>\r\n      <P><i>a &gt; b</i><br>"
       "<font color=\"#FF0000\">x --&gt; y &amp;amp; z</font>\r\n"
       "   <SYNC START=2000>\r\n      <P>&nbsp;\r\n</BODY>\r\n</SAMI>"},
      // Under --legacy, SAMI writes the text as the dialogue does.
      {"HtmlCharactersInSamiAsTheDialogueWrites",
       {"--legacy", "--styles=translate", "-r", "25", "-f", "smi"},
       kHtmlCharacters,
       ".smi",
       "<BODY>\r\n   <SYNC START=0>\r\n      <P>Tom & Jerry <3\r\n"
       "   <SYNC START=1000>\r\n      <P>&nbsp;\r\n"
       "   <SYNC START=1000>\r\n      <P><i>a > b</i><br>"
       "<font color=\"#FF0000\">x --> y &amp; z</font>\r\n"
       "   <SYNC START=2000>\r\n      <P>&nbsp;\r\n</BODY>\r\n</SAMI>"},
      {"KeptAsTextByDefault",
       {"--legacy", "-r", "25", "-f", "srt"},
       "{0}{25}{y:i}Hi|{c:$0000FF}you|there\r\n",
       ".srt",
       SubRipCue(1, "00:00:00,000 --> 00:00:01,000", "{y:i}Hi\r\n{c:$0000FF}you|there")},
      {"Stripped",
       {"--legacy", "--styles=strip", "-r", "25", "-f", "srt"},
       "{0}{25}{y:i}Hi|{c:$0000FF}you|there\r\n",
       ".srt",
       SubRipCue(1, "00:00:00,000 --> 00:00:01,000", "Hi\r\nyou|there")},
      {"Translated",
       {"--legacy", "--styles=translate", "-r", "25", "-f", "srt"},
       "{0}{25}{y:i}Hi|{c:$0000FF}you|there\r\n",
       ".srt",
       SubRipCue(1, "00:00:00,000 --> 00:00:01,000",
                 "<i>Hi</i>\r\n<font color=\"#FF0000\">you|there</font>")},
      // Blank lines in the middle and at the end are no cues and get no number.
      {"BlankLinesAndThreeLineCues",
       {"--clean", "-r", "25", "-f", "srt"},
       "{0}{25}a|b|c\r\n\r\n  \t\r\n{25}{50}d||e\r\n\r\n\r\n",
       ".srt",
       SubRipCue(1, "00:00:00,000 --> 00:00:01,000", "a\r\nb\r\nc") +
           SubRipCue(2, "00:00:01,000 --> 00:00:02,000", "d\r\ne")},
      // The last cue is known as the last past trailing blank lines.
      {"BlankLinesBeforeTheEndInSonicDvd",
       {"--clean", "-r", "25", "-f", "sonicdvd"},
       "{0}{25}a\r\n\r\n{25}{50}b|c\r\n\r\n\r\n",
       ".sub",
       "0001  00:00:00:00  00:00:01:00  a\r\n\r\n0002  00:00:01:00  00:00:02:00  b\r\nc\r\n"},
      {"ThreeLineCueInSami",
       {"--clean", "-r", "25", "-f", "smi"},
       "{0}{25}a|b|c\r\n",
       ".smi",
       "<BODY>\r\n   <SYNC START=0>\r\n      <P>a<br>b<br>c\r\n"
       "   <SYNC START=1000>\r\n      <P>&nbsp;\r\n</BODY>\r\n</SAMI>"},
      // Kept to 64 KiB, cut before the character that would be split.
      {"A70KibLine",
       {"--clean", "-r", "25", "-f", "srt"},
       "{0}{25}" + long_line_text + "\r\n{25}{50}next\r\n",
       ".srt",
       SubRipCue(1, "00:00:00,000 --> 00:00:01,000", std::string(65536 - 7 - 1, 'x')) +
           SubRipCue(2, "00:00:01,000 --> 00:00:02,000", "next"),
       "rivlet: in.sub: line 1: longer than 65536 bytes; such lines are cut to at most 65536 "
       "bytes where a character begins\n"},
      {"CuesOutOfOrder",
       {"--clean", "-r", "25", "-f", "srt"},
       "{50}{75}b\r\n\r\n{0}{25}a\r\n{100}{90}c\r\n",
       ".srt",
       SubRipCue(1, "00:00:02,000 --> 00:00:03,000", "b") +
           SubRipCue(2, "00:00:00,000 --> 00:00:01,000", "a") +
           SubRipCue(3, "00:00:04,000 --> 00:00:03,600", "c"),
       "rivlet: in.sub: line 3: a cue starts before the one above it or ends before it "
       "starts; the cues are written as they come\n"},
      {"CueEndingBeforeItStarts",
       {"--clean", "-r", "25", "-f", "srt"},
       "{0}{25}a\r\n{100}{90}c\r\n",
       ".srt",
       SubRipCue(1, "00:00:00,000 --> 00:00:01,000", "a") +
           SubRipCue(2, "00:00:04,000 --> 00:00:03,600", "c"),
       "rivlet: in.sub: line 2: a cue starts before the one above it or ends before it "
       "starts; the cues are written as they come\n"},
  };
}

TEST(RealWorldMicroDvd, ConvertsToTheExactOutput) {
  for (const RealWorldCase& c : RealWorldCases()) {
    TempFolder folder;
    WriteFileBytes(folder.File("in.sub"), c.input);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"-o", "out" + c.extension, "in.sub"});
    const ProgramRun run = RunRivletWithArguments(folder.Path(), arguments);
    EXPECT_EQ(run.exit_code, 0) << c.name << ": " << run.errors;
    EXPECT_EQ(run.errors, c.expected_errors) << c.name;
    std::string output = ReadFileBytes(folder.File("out" + c.extension));
    if (c.extension == ".smi") output = output.substr(std::min(output.find("<BODY>"), output.size()));
    EXPECT_EQ(output, c.expected) << c.name;
  }
}

// MicroDVD written from MicroDVD keeps every code it reads: each line's codes
// in lower case before it, in the order read ({Y:..} on every line after the
// line's own, "/" as {y:i}, font styles next to each other in one {y:..}),
// {P:0,0} first for a cue at the top; unknown codes are gone.
// Read again, the output gives what the input gives, and itself once more.
TEST(RealWorldMicroDvd, CodesComeBackInMicroDvd) {
  TempFolder folder;
  WriteFileBytes(folder.File("in.sub"),
                 "{1}{1}25\r\n" + kEveryCode +
                     "{325}{350}{Y:b}{c:$00FFFF}{P:1,2}one|{y:i}{f:Times}two|three\r\n");
  const auto convert = [&folder](std::vector<std::string> arguments) {
    const ProgramRun run = RunRivletWithArguments(folder.Path(), arguments);
    EXPECT_EQ(run.exit_code, 0) << Shown(arguments) << run.errors;
    EXPECT_EQ(run.errors, "") << Shown(arguments);
  };
  convert({"-f", "microdvd", "-o", "out", "in.sub"});
  const std::string written = ReadFileBytes(folder.File("out.sub"));
  EXPECT_EQ(written,
            "{1}{1}25\r\n"
            "{0}{25}{y:i}italic\r\n{25}{50}{y:b}bold\r\n{50}{75}{y:u}under\r\n"
            "{75}{100}{y:s}strike\r\n{100}{125}{c:$0000FF}red\r\n{125}{150}{f:Arial}face\r\n"
            "{150}{175}{s:20}size\r\n{175}{200}{P:0,0}top\r\n{200}{225}{y:i}slash\r\n"
            "{225}{250}unknown\r\n{250}{275}{y:b,i}both\r\n"
            "{275}{300}{y:i}one|{y:i}two|{y:i}three\r\n{300}{325}{y:i}one|{c:$00FF00}two\r\n"
            "{325}{350}{P:0,0}{c:$00FFFF}{y:b}one|{y:i}{f:Times}{y:b}two|{y:b}three\r\n");
  convert({"-f", "srt", "--clean", "-o", "from_input", "in.sub"});
  convert({"-f", "srt", "--clean", "-o", "from_output", "out.sub"});
  EXPECT_EQ(ReadFileBytes(folder.File("from_output.srt")),
            ReadFileBytes(folder.File("from_input.srt")));
  convert({"-f", "microdvd", "-o", "again", "out.sub"});
  EXPECT_EQ(ReadFileBytes(folder.File("again.sub")), written);
}

// Under --legacy a blank line is no cue line, as in the dialogue.
TEST(RealWorldMicroDvd, BlankLinesAreRefusedWithoutClean) {
  TempFolder folder;
  WriteFileBytes(folder.File("in.sub"), "{0}{25}a\r\n\r\n{25}{50}b\r\n");
  const ProgramRun run = RunRivletWithArguments(
      folder.Path(),
      {"--legacy", "--styles=translate", "-r", "25", "-f", "srt", "-o", "out", "in.sub"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.errors, "rivlet: in.sub: not a MicroDVD file\n");
  EXPECT_FALSE(std::filesystem::exists(folder.File("out.Srt")));
}

// Numbers count only the cues written, not the blank lines skipped.
TEST(RealWorldMicroDvd, NumbersCountOnlyTheCuesWritten) {
  std::string input;
  std::string expected;
  for (int cue = 0; cue < 300; ++cue) {
    input += "{" + std::to_string(cue * 25) + "}{" + std::to_string(cue * 25 + 20) + "}t" +
             std::to_string(cue) + (cue % 3 == 0 ? "\r\n \r\n\r\n" : "\r\n");
  }
  const Format& subrip = *FindFormat("srt");
  TempFolder folder;
  WriteFileBytes(folder.File("in.sub"), input);
  const InputFile input_file(folder.File("in.sub"));
  Conversion conversion(input_file, ShortString(folder.File("out")), subrip.extension,
                        {.microdvd_rules = MicroDvdRules::Clean(),
                         .tests_shape = true,
                         .shape_test = RefuseUnlessMicroDvd});
  conversion.ReadCuesWith(OpenMicroDvdReader);
  subrip.write(conversion, {.frame_rate = 25.0});
  conversion.Finish();
  const std::string output = ReadFileBytes(folder.File("out.Srt"));
  EXPECT_NE(output.find("300\r\n00:04:59,000 --> 00:04:59,800\r\nt299\r\n\r\n"), std::string::npos);
  EXPECT_EQ(output.find("301\r\n"), std::string::npos);
}

// A text block as the writers' buffers are, for the markup alone.
class MarkupBlock final : public TextBuffer {
 public:
  MarkupBlock() : TextBuffer(1 << 12) {}

 private:
  bool MakeRoom() override { return false; }
};

StyleSpan Span(StyleSpan::Kind kind, std::uint32_t begin, std::uint32_t end,
               std::uint32_t value = 0) {
  return {kind, begin, end, value, {}};
}

// Spans of other readers need not cover whole lines nor nest: tag pairs are
// closed and opened again so that they nest, override tags switch in place.
TEST(StyleMarkup, WritesSpansThatOverlapInEachMarkup) {
  using enum StyleSpan::Kind;
  const std::vector<StyleSpan> overlapping = {Span(kItalic, 0, 4), Span(kBold, 2, 6)};
  const std::vector<StyleSpan> coloured = {Span(kColour, 0, 3, 0x0000FF), Span(kStrike, 3, 6),
                                           Span(kColour, 4, 6, 0x123456)};
  struct Case {
    StyleMarkup markup;
    const std::vector<StyleSpan>& spans;
    std::string expected;
  };
  const Case cases[] = {
      {StyleMarkup::kSubRip, overlapping, "<i>ab<b>cd</b></i><b>ef</b>"},
      {StyleMarkup::kSubStation, overlapping, "{\\i1}ab{\\b1}cd{\\i0}ef"},
      {StyleMarkup::kNone, overlapping, "abcdef"},
      // A MicroDVD code holds for a whole line: spans over a part have none.
      {StyleMarkup::kMicroDvd, overlapping, "abcdef"},
      {StyleMarkup::kSubRip, coloured,
       "<font color=\"#FF0000\">abc</font><s>d<font color=\"#563412\">ef</font></s>"},
      {StyleMarkup::kSubStation, coloured, "{\\c&H0000FF&}abc{\\s1\\c}d{\\c&H123456&}ef"},
      // WebVTT has no tag for strike; a colour without a class of its own
      // takes the nearest class (#563412 is nearest black).
      {StyleMarkup::kWebVtt, coloured, "<c.red>abc</c>d<c.black>ef</c>"},
      {StyleMarkup::kSami, coloured,
       "<font color=\"#FF0000\">abc</font><s>d<font color=\"#563412\">ef</font></s>"},
  };
  for (const Case& c : cases) {
    MarkupBlock out;
    WriteStyledLine(out, "abcdef", c.spans, c.markup);
    EXPECT_EQ(out.Text(), c.expected) << static_cast<int>(c.markup);
  }
}

// A copied cue keeps its lines and spans when the one it was copied from is gone.
TEST(StyleMarkup, ACopiedCueKeepsItsSpans) {
  const std::string line = "{0}{25}{Y:b}{c:$00FFFF}one|{y:i}two|three";
  MicroDvdCue copy;
  {
    MicroDvdCue parsed;
    ParseCue(line, parsed, MicroDvdRules::Clean());
    copy = parsed;
    ParseCue("{1}{2}other|lines", parsed, MicroDvdRules::Clean());
  }
  MarkupBlock out;
  WriteStyledLines(out, copy.cue, StyleMarkup::kSubRip, LineBreakMarkup::kHtml);
  EXPECT_EQ(out.Text(),
            "<font color=\"#FFFF00\"><b>one</b></font><br><i><b>two</b></i><br><b>three</b>");
}

}  // namespace
