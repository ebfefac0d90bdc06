#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/substation/substation_reader.h"
#include "formats/webvtt/webvtt_reader.h"
#include "formats/zerog.h"
#include "platform/text_file_reader.h"
#include "support/program_run.h"
#include "support/shell_command.h"
#include "support/temp_folder.h"

// Reading WebVTT, SubStation scripts and ZeRog: their records and markup,
// Rivlet's own forms, and the files ffmpeg writes.

namespace {

// A cue as a test compares it:
// "start-end text|next line [kind@line:begin-end=value] aN {webvtt settings}".
std::string Seen(const Cue& cue) {
  // Indexed by the numeric value of the span's kind, so the order must match that enumeration. A
  // kind added there needs a name here, or the lookup runs past the end of the array.
  static constexpr const char* kKindNames[] = {"i", "b", "u", "s", "colour", "font", "size"};
  std::string seen = std::to_string(cue.start.MillisecondCount()) + "-" +
                     std::to_string(cue.end.MillisecondCount()) + " ";
  // Spans are gathered apart from the text because they follow all the lines in the result. They
  // keep the order the reader stored them in, so the expected strings pin that order too.
  std::string spans;
  for (std::size_t line = 0; line < cue.lines.size(); ++line) {
    if (line > 0) seen += '|';
    seen += cue.lines[line];
    // There may be fewer style entries than text lines; a line without an entry has no spans to
    // show.
    if (line >= cue.styles.size()) continue;
    for (const StyleSpan& span : cue.styles[line]) {
      spans += std::string(" ") + kKindNames[static_cast<int>(span.kind)] + "@" +
               std::to_string(line) + ":" + std::to_string(span.begin) + "-" +
               std::to_string(span.end);
      // A zero value is left out, so a colour of 0 shows as a bare "colour@" entry with no "=".
      if (span.value != 0) spans += "=" + std::to_string(span.value);
      if (!span.font.empty()) spans += "=" + std::string(span.font);
    }
  }
  // Each span was added with a blank in front; substr(1) drops the first of them.
  if (!spans.empty()) seen += " [" + spans.substr(1) + "]";
  if (cue.alignment != 0) seen += " a" + std::to_string(cue.alignment);
  if (!cue.webvtt_settings.empty()) seen += " {" + std::string(cue.webvtt_settings) + "}";
  return seen;
}

using Opener = std::unique_ptr<CueReader> (*)(TextFileReader&, const ReaderSettings&);

// Each cue is turned into a string before the next call to Next, so no pointer to a cue is kept.
// The folder, the input and the reader are declared in that order because they are destroyed in
// reverse: the reader goes before the input it was opened on. A cue flagged as the last gets "
// last" at its end, which lets the tests check that flag as well.
std::vector<std::string> Read(Opener open, const std::string& bytes,
                              StyleCodes style_codes = StyleCodes::kTranslate,
                              bool remove_unknown = false) {
  TempFolder folder;
  WriteFileBytes(folder.File("in"), bytes);
  TextFileReader input(folder.File("in"));
  const std::unique_ptr<CueReader> reader = open(input, {style_codes, remove_unknown});
  std::vector<std::string> seen;
  while (const Cue* cue = reader->Next()) {
    seen.push_back(Seen(*cue) + (cue->is_last ? " last" : ""));
  }
  return seen;
}

// Starts with a UTF-8 byte order mark and ends just after "[Events]". Its one Format line belongs
// to the styles, so a test either adds a Format line for the events or relies on the default field
// order.
constexpr const char* kScriptStart =
    "\xEF\xBB\xBF[Script Info]\r\n; a comment\r\nScriptType: v4.00+\r\n\r\n"
    "[V4+ Styles]\r\nFormat: Name, Fontname\r\nStyle: Default,Arial\r\n\r\n[Events]\r\n";

}  // namespace

TEST(SubStationReaderTest, ReadsTheEventsInTheFieldOrderOfTheFormatLine) {
  // Style stands before Start here, so fixed positions would read the wrong fields. Text comes
  // last and keeps its commas. A fraction of one digit counts tenths: 0:00:06.5 is 6500 ms. The
  // Comment event gives no cue, and the later cue stays first because file order is kept.
  const std::string script = std::string(kScriptStart) +
      "Format: Layer, Style, Start, End, Name, MarginL, MarginR, MarginV, Effect, Text\r\n"
      "Comment: 0,Default,0:00:00.00,0:00:01.00,,0,0,0,,not shown\r\n"
      "Dialogue: 0,Default,0:00:05.00,0:00:06.5,,0,0,0,,Later, with commas\\Nand\\na break\r\n"
      "Dialogue: 0,Default,0:00:01.20,0:00:02.00,,0,0,0,,Out of order\\hfirst\r\n"
      "Dialogue: 0,Default,10:00:00.99,10:00:01.00,,0,0,0,,\r\n";
  // The literal is split after \xA0 because a hex escape takes in every hex digit that follows,
  // and the "f" of "first" is one.
  EXPECT_EQ(Read(OpenSubStationReader, script),
            (std::vector<std::string>{"5000-6500 Later, with commas|and|a break",
                                      "1200-2000 Out of order\xC2\xA0" "first",
                                      "36000990-36001000  last"}));
  // A v4 script with no Format line has the default order; Rivlet's own
  // SubStation has no section at all and breaks lines at "/n" too.
  EXPECT_EQ(Read(OpenSubStationReader,
                 "[Events]\nDialogue: Marked=0,0:00:01.00,0:00:02.00,Default,,0,0,0,,a/nb\n"),
            (std::vector<std::string>{"1000-2000 a/nb last"}));
  EXPECT_EQ(Read(OpenSubStationReader,
                 "Synch Point: Side 1 0m00s\nStyle: Default,Arial,26\n"
                 "Dialogue: Marked=0,0:00:15.00,0:00:30.00,Default,NTP,0000,0000,0000,!Effect,"
                 "Hello/nWorld\n"),
            (std::vector<std::string>{"15000-30000 Hello|World last"}));
}

TEST(SubStationReaderTest, OverrideTagsBecomeStylesAsTheSettingsSay) {
  // Colours are hex numbers in blue, green, red order: &H0000FF& is red, 255, and &H00FF0000& is
  // blue, 16711680. Bold and colour run over the \N, so each is expected as two spans, one per
  // line.
  const std::string script = std::string(kScriptStart) +
      "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,"
      "{\\an8}{\\i1}It{\\i0} {\\b700\\c&H0000FF&}red\\Nstill{\\c\\b0} "
      "{\\u1\\s1}us{\\u0\\s0}{\\fnTimes\\fs20}f{\\fn\\fs}\r\n"
      "Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,"
      "{\\pos(10,20)\\i1}moved{\\i0} {a note}{\\1c&H00FF0000&}blue\r\n";
  // Offsets count the text that is left. In the second cue the block with \pos stays whole as text
  // and its \i1 has no effect; that block is 16 characters, "moved " 6 and "{a note}" 8, so "blue"
  // starts at 30. With unknown blocks removed it starts at 6, after "moved ".
  EXPECT_EQ(Read(OpenSubStationReader, script),
            (std::vector<std::string>{
                "1000-2000 It red|still usf [i@0:0-2 b@0:3-6 colour@0:3-6=255 colour@1:0-5=255 "
                "b@1:0-5 u@1:6-8 s@1:6-8 font@1:8-9=Times size@1:8-9=20] a8",
                "3000-4000 {\\pos(10,20)\\i1}moved {a note}blue [colour@0:30-34=16711680] last"}));
  // Under --clean an unknown block goes, and its known tags still hold.
  EXPECT_EQ(Read(OpenSubStationReader, script, StyleCodes::kTranslate, true)[1],
            "3000-4000 moved blue [i@0:0-5 colour@0:6-10=16711680] last");
  // Stripping drops the alignment from \an8 along with the spans.
  EXPECT_EQ(Read(OpenSubStationReader, script, StyleCodes::kStrip)[0],
            "1000-2000 It red|still usf");
  EXPECT_EQ(Read(OpenSubStationReader, script, StyleCodes::kKeep)[1],
            "3000-4000 {\\pos(10,20)\\i1}moved{\\i0} {a note}{\\1c&H00FF0000&}blue last");
}

TEST(SubStationReaderTest, ProbesTellScriptsFromOtherText) {
  EXPECT_EQ(SubStationProbeScore(kScriptStart), 100);
  // The section name is found after a comment and a blank line, and in lower case.
  EXPECT_EQ(SubStationProbeScore("; made by hand\n\n[script info]\n"), 100);
  EXPECT_EQ(SubStationProbeScore("Synch Point: Side 1 0m00s\r\nTimer: 100.0000\r\n"
                                 "Dialogue: Marked=0,0:00:15.00,0:00:30.00,Default,NTP,x\r\n"),
            90);
  // The word "Dialogue:" alone is not enough, nor is a section name that comes after other text on
  // its line; both could be plain text or a cue in another format.
  EXPECT_EQ(SubStationProbeScore("Dialogue: the next line\n"), 0);
  EXPECT_EQ(SubStationProbeScore("{1}{25}[Script Info]\n"), 0);
  EXPECT_EQ(ZeRogProbeScore("% Zero G 1.0\r\n\r\n"), 100);
  EXPECT_EQ(ZeRogProbeScore("E 1 0:00:01.00 0:00:02.00 Default NTP Hi\r\n"), 80);
  EXPECT_EQ(ZeRogProbeScore("E is a letter\r\n"), 0);
  EXPECT_EQ(WebVttProbeScore("\xEF\xBB\xBFWEBVTT - a title\r\n"), 100);
  EXPECT_EQ(WebVttProbeScore("WEBVTT\n"), 100);
  // The signature has to end at a blank or a line end, as in the two cases above; a longer word
  // that merely starts with it scores nothing.
  EXPECT_EQ(WebVttProbeScore("WEBVTTX\n"), 0);
  EXPECT_EQ(WebVttProbeScore("1\n00:00:01.000 --> 00:00:02.000\n"), 0);
}

TEST(ZeRogReaderTest, ReadsItsEventLines) {
  // Only the "\n" mark is turned into something here: "{y:i}" and "<i>" stay as text even with
  // style codes translated. The line that is no event is passed over and reading goes on.
  EXPECT_EQ(Read(OpenZeRogReader,
                 "% Zero G 1.0\r\n\r\nE 1 0:00:15.00 0:00:30.00 Default NTP Hello\\nWorld\r\n"
                 "not an event\r\nE 1 0:00:30.00 0:00:45.5 Default NTP {y:i}Bye <i>\r\n"),
            (std::vector<std::string>{"15000-30000 Hello|World",
                                      "30000-45500 {y:i}Bye <i> last"}));
}

TEST(WebVttReaderTest, ReadsCuesAndSkipsWhatIsNoCue) {
  // Covers a timing line without hours, one with a single hour digit, and one that directly
  // follows another cue's text and so must begin a new cue. "&copy;" stays as written while the
  // other entities are decoded. The last cue has no text but is still delivered.
  const std::string file =
      "\xEF\xBB\xBFWEBVTT - a title\r\nKind: captions\r\n\r\n"
      "STYLE\r\n::cue { color: red }\r\n\r\n"
      "REGION\r\nid:top\r\n\r\n"
      "NOTE a comment\r\nthat goes on\r\n\r\n"
      "intro\r\n00:01.000 --> 00:02.500 align:start line:0\r\nTom &amp; Jerry&nbsp;&lt;3&gt;\r\n"
      "&copy; two\r\n\r\n\r\n"
      "01:00:00.000 --> 01:00:01.000\r\nNo identifier\r\n"
      "1:00:02.000 --> 1:00:03.000\r\nno blank line before\r\n\r\n"
      "not a cue\r\nat all\r\n\r\n"
      "00:00:05.000 --> 00:00:06.000\r\n";
  EXPECT_EQ(Read(OpenWebVttReader, file),
            (std::vector<std::string>{"1000-2500 Tom & Jerry\xC2\xA0<3>|&copy; two a7 "
                                      "{align:start line:0}",
                                      "3600000-3601000 No identifier",
                                      "3602000-3603000 no blank line before",
                                      "5000-6000  last"}));
}

TEST(WebVttReaderTest, KeepsValidCueSettingsAndPlacesTheCuesWhoseMeaningIsClear) {
  struct Case {
    const char* settings;
    const char* seen;  // what follows the text: the alignment, then the settings kept
  };
  // A value past the longest kept, such as an endless run of zeros, goes.
  const std::string overlong = "line:" + std::string(40, '0') + "1";
  // Alignments are numbered like a numeric keypad: 1 to 3 along the bottom, 4 to 6 in the middle,
  // 7 to 9 at the top. So "line:0" alone gives 8, and with "align:left" it would be the 7 that
  // "line:2" shows. Positions that fit no such place, such as "line:3" or "line:50%", and vertical
  // text give no alignment, yet their settings are kept. Tabs and runs of blanks between settings
  // shrink to one blank.
  const Case cases[] = {
      {"line:0", " a8 {line:0}"},
      {"\tline:2   align:left\t", " a7 {line:2 align:left}"},
      {"line:3", " {line:3}"},
      {"line:-1 align:end", " a3 {line:-1 align:end}"},
      {"line:-4", " {line:-4}"},
      {"line:12.5%", " a8 {line:12.5%}"},
      {"line:50%,center align:right", " a6 {line:50%,center align:right}"},
      {"line:50%", " {line:50%}"},
      {"line:90%,end", " {line:90%,end}"},
      {"align:start position:0%", " a1 {align:start position:0%}"},
      {"position:10%,line-left align:left size:35%",
       " a1 {position:10%,line-left align:left size:35%}"},
      {"align:start position:60%", " {align:start position:60%}"},
      {"align:right position:90%,center", " {align:right position:90%,center}"},
      {"line:0 position:50%", " a8 {line:0 position:50%}"},
      {"vertical:rl line:0 align:left", " {vertical:rl line:0 align:left}"},
      // The last of a setting given twice holds, as players read it.
      {"align:left line:0 align:right", " a9 {line:0 align:right}"},
      // Invalid or unknown settings go; valid ones beside them stay.
      {"line:0%% line:abc line:0,top line: position:101% size:50 size:50.% "
       "align:middle region:top bogus :x vertical:tb align:left",
       " a1 {align:left}"},
      {overlong.c_str(), ""},
  };
  for (const Case& test : cases) {
    const std::string file = std::string("WEBVTT\n\n00:01.000 --> 00:02.000 ") + test.settings +
                             "\nText\n";
    EXPECT_EQ(Read(OpenWebVttReader, file)[0], "1000-2000 Text" + std::string(test.seen) + " last")
        << test.settings;
  }
  // The settings are no markup of the text: they stay whatever the style
  // codes; the alignment comes only where they are translated.
  const std::string placed = "WEBVTT\n\n00:01.000 --> 00:02.000 line:0\n<i>Top</i>\n\n"
                             "00:03.000 --> 00:04.000\nBottom\n";
  EXPECT_EQ(Read(OpenWebVttReader, placed, StyleCodes::kKeep),
            (std::vector<std::string>{"1000-2000 <i>Top</i> {line:0}", "3000-4000 Bottom last"}));
  EXPECT_EQ(Read(OpenWebVttReader, placed, StyleCodes::kStrip)[0], "1000-2000 Top {line:0}");
}

TEST(WebVttReaderTest, TagsBecomeStylesAsTheSettingsSay) {
  // Yellow is 65535, or 0x00FFFF with red in the lowest byte. The classes "big" and "loud" name no
  // colour and leave no span, though their tags go. The voice tag and the inner timestamp stay as
  // text until unknown markup is removed. The coloured text crosses a line break and so gives one
  // span per line.
  const std::string file =
      "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\n"
      "<i>It <b>is</b></i> <c.yellow.big>gold\nstill</c> <c.loud>x</c> <u>u</u>\n"
      "<v Bob>said <00:00:01.500>then</v>\n";
  EXPECT_EQ(Read(OpenWebVttReader, file),
            (std::vector<std::string>{
                "1000-2000 It is gold|still x u|<v Bob>said <00:00:01.500>then</v> "
                "[i@0:0-5 b@0:3-5 colour@0:6-10=65535 colour@1:0-5=65535 u@1:8-9] last"}));
  EXPECT_EQ(Read(OpenWebVttReader, file, StyleCodes::kTranslate, true)[0],
            "1000-2000 It is gold|still x u|said then "
            "[i@0:0-5 b@0:3-5 colour@0:6-10=65535 colour@1:0-5=65535 u@1:8-9] last");
  EXPECT_EQ(Read(OpenWebVttReader, file, StyleCodes::kKeep)[0],
            "1000-2000 <i>It <b>is</b></i> <c.yellow.big>gold|still</c> <c.loud>x</c> "
            "<u>u</u>|<v Bob>said <00:00:01.500>then</v> last");
}

namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with its own folder.
// File names in the arguments are relative to it, which lets one run read what an earlier run
// wrote.
class ScriptBatchTest : public ::testing::Test {
 protected:
  std::string Converted(const std::vector<std::string>& arguments, const std::string& output) {
    return ConvertedInFolder(folder_.Path(), arguments, output);
  }
  TempFolder folder_;
};

// The timing lines of SubRip, in order.
std::vector<std::string> TimingLines(const std::string& subrip) {
  std::vector<std::string> timings;
  std::istringstream lines(subrip);
  std::string line;
  while (std::getline(lines, line)) {
    // The 29 characters are two times of 12 and the arrow of 5 with its blanks. The cut also drops
    // the carriage return that getline leaves on lines ending in CR LF.
    if (line.find(" --> ") != std::string::npos) timings.push_back(line.substr(0, 29));
  }
  return timings;
}

}  // namespace

TEST_F(ScriptBatchTest, TheCleanSubStationScriptComesBackWithItsStyles) {
  WriteFileBytes(folder_.File("in.sub"),
                 "{137}{212}{y:i}Hello|world\r\n{300}{400}{c:$0000FF}red|{y:b}bold\r\n");
  Converted({"-f", "ssa", "--clean", "-r", "25", "-o", "script", "in.sub"}, "script.ssa");
  EXPECT_EQ(Converted({"-f", "srt", "--clean", "-o", "back", "script.ssa"}, "back.srt"),
            "1\r\n00:00:05,480 --> 00:00:08,480\r\n<i>Hello</i>\r\nworld\r\n\r\n"
            "2\r\n00:00:12,000 --> 00:00:16,000\r\n<font color=\"#FF0000\">red</font>\r\n"
            "<b>bold</b>\r\n\r\n");
}

TEST_F(ScriptBatchTest, FilesThatFfmpegWroteAreReadAtTheTimesFfmpegReads) {
  if (!OutputOf("ffmpeg -version")) GTEST_SKIP() << "ffmpeg is not installed";
  WriteFileBytes(folder_.File("small.srt"),
                 "1\r\n00:00:00,500 --> 00:00:02,250\r\n<i>First</i> cue\r\nsecond line\r\n\r\n"
                 "2\r\n00:59:59,999 --> 01:00:01,000\r\nLate &amp; <b>bold</b>\r\n\r\n"
                 "3\r\n12:00:00,007 --> 12:00:00,008\r\n<u>Short</u>\r\n");
  const std::string source = ShellQuoted(folder_.File("small.srt"));
  for (const std::string name : {"out.ass", "out.vtt"}) {
    const std::string written = ShellQuoted(folder_.File(name));
    ASSERT_TRUE(OutputOf("ffmpeg -v error -y -i " + source + " " + written)) << name;
    const std::optional<std::string> ffmpeg_reads =
        OutputOf("ffmpeg -v error -i " + written + " -f srt -");
    ASSERT_TRUE(ffmpeg_reads) << name;
    const std::vector<std::string> ffmpeg_timings = TimingLines(*ffmpeg_reads);
    ASSERT_EQ(ffmpeg_timings.size(), 3u) << *ffmpeg_reads;
    const std::string ours = Converted({"-f", "srt", "--clean", "-o", "ours", name}, "ours.srt");
    EXPECT_EQ(TimingLines(ours), ffmpeg_timings) << name;
    EXPECT_NE(ours.find("<i>First</i> cue\r\nsecond line\r\n"), std::string::npos) << ours;
    EXPECT_NE(ours.find("<b>bold</b>"), std::string::npos) << ours;
  }
}

TEST_F(ScriptBatchTest, EventsOutOfOrderAreWrittenInFileOrderWithOneWarning) {
  WriteFileBytes(folder_.File("order.ass"),
                 std::string(kScriptStart) +
                     "Dialogue: 0,0:00:05.00,0:00:06.00,Default,,0,0,0,,Second\r\n"
                     "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,First\r\n"
                     "Dialogue: 0,0:00:00.50,0:00:00.40,Default,,0,0,0,,Backwards\r\n");
  const ProgramRun run =
      RunRivletWithArguments(folder_.Path(), {"-f", "srt", "--clean", "-o", "out", "order.ass"});
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(run.errors,
            "rivlet: order.ass: cue 2: it starts before the one above it or ends before it "
            "starts; the cues are written as they come\n");
  EXPECT_EQ(TimingLines(ReadFileBytes(folder_.File("out.srt"))),
            (std::vector<std::string>{"00:00:05,000 --> 00:00:06,000",
                                      "00:00:01,000 --> 00:00:02,000",
                                      "00:00:00,500 --> 00:00:00,400"}));
}
