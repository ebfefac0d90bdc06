#include <rivlet/rivlet.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "formats/ttml/ttml_time.h"
#include "support/preloaded_library.h"
#include "support/program_run.h"
#include "support/rivlet_process.h"
#include "support/shell_command.h"
#include "support/temp_folder.h"

// TTML read and written through the real binary, and read back by ttconv.

namespace {

TEST(TtmlTime, ReadsEveryFormOfTimeExpression) {
  TtmlTimeRates ntsc;  // 30000/1001 frames a second, two sub-frames a frame
  ntsc.frame_rate = 30;
  ntsc.multiplier_numerator = 1000;
  ntsc.multiplier_denominator = 1001;
  ntsc.sub_frame_rate = 2;
  ntsc.tick_numerator = 60000;
  ntsc.tick_denominator = 1001;
  TtmlTimeRates ticks;
  ticks.tick_numerator = 10'000'000;
  struct Case {
    std::string text;
    TtmlTimeRates rates;
    std::optional<std::int64_t> milliseconds;
  };
  const std::vector<Case> cases = {
      {"01:02:03", {}, 3'723'000},
      {"00:00:01.5", {}, 1'500},
      {"00:00:01.23456", {}, 1'235},
      {"100:00:00.001", {}, 360'000'001},
      {"00:00:01:15", {}, 1'500},            // frames at the default 30
      {"00:00:00:29", ntsc, 968},            // 29 * 1001 / 30000 s
      {"00:00:00:29.1", ntsc, 984},          // and half a frame
      {" 2.5s ", {}, 2'500},
      {"1.5h", {}, 5'400'000},
      {"2m", {}, 120'000},
      {"40ms", {}, 40},
      {"0.5ms", {}, 1},
      {"45f", {}, 1'500},
      {"30f", ntsc, 1'001},
      {"2t", {}, 2'000},                     // ticks default to one a second
      {"60t", ntsc, 1'001},                  // the effective frame rate times the sub-frames
      {"40000000t", ticks, 4'000},
      {"1.5", {}, std::nullopt},             // an offset needs its metric
      {"00:1:00", {}, std::nullopt},
      {"00:00:61", {}, std::nullopt},
      {"00:60:00", {}, std::nullopt},
      {"00:00:01.", {}, std::nullopt},
      {"00:00:01:", {}, std::nullopt},
      {"5x", {}, std::nullopt},
      {"-1s", {}, std::nullopt},
      {"wallclock(\"2020-01-01\")", {}, std::nullopt},
      {"999999999999999h", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseTtmlTime(c.text, c.rates), c.milliseconds) << c.text;
  }
}

// The cases that matter, by hand: frames, ticks, offsets and durations on
// body, div and p, a seq container, a p that ends nowhere, styles inline and
// referenced in a chain, regions at the top by alignment, by origin in
// percent and in pixels, and at the bottom; white space, entities and a
// prefixed namespace.
constexpr std::string_view kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- made by hand -->
<tt:tt xmlns:tt="http://www.w3.org/ns/ttml" xmlns:tts="http://www.w3.org/ns/ttml#styling"
    xmlns:ttp="http://www.w3.org/ns/ttml#parameter" ttp:frameRate="25" ttp:tickRate="10000000"
    tts:extent="1920px 1080px" xml:lang="en">
  <tt:head>
    <tt:styling>
      <tt:style xml:id="italic" tts:fontStyle="italic"/>
      <tt:style xml:id="yellow" style="italic" tts:color="#FFFF00"/>
      <tt:style xml:id="before" tts:displayAlign="before"/>
    </tt:styling>
    <tt:layout>
      <tt:region xml:id="bottom" tts:origin="10% 70%" tts:displayAlign="after"/>
      <tt:region xml:id="aligned" style="before" tts:origin="10% 50%"/>
      <tt:region xml:id="high" tts:origin="10% 20%"/>
      <tt:region xml:id="pixels" tts:origin="0px 300px"/>
      <tt:region xml:id="low_pixels" tts:origin="0px 400px"/>
    </tt:layout>
  </tt:head>
  <tt:body begin="1s">
    <tt:div begin="9s">
      <tt:p begin="00:00:01.500" end="00:00:03:12" region="bottom">Hello
          <tt:br/>  <tt:span style="yellow">big</tt:span> world &amp; &lt;more&gt;</tt:p>
      <tt:p begin="0.001h" end="3.95s" region="high">High</tt:p>
      <tt:p begin="40000000t" dur="2s" region="aligned">Top <tt:span tts:fontWeight="bold"
          tts:textDecoration="underline">bold</tt:span></tt:p>
      <tt:p begin="20s" end="21s" region="pixels"><tt:span tts:color="red">Pixels</tt:span></tt:p>
      <tt:p begin="22s" end="23s" region="low_pixels"><tt:span tts:textDecoration="lineThrough">Low</tt:span></tt:p>
    </tt:div>
    <tt:div begin="100s" end="110s" timeContainer="seq">
      <tt:p dur="1s">First</tt:p>
      <tt:p begin="500ms" dur="25f">Second</tt:p>
      <tt:p begin="1s" dur="30s" style="italic">Cut at the div's end</tt:p>
      <tt:p>Past the div</tt:p>
    </tt:div>
    <tt:div begin="200s">
      <tt:p>Until the next</tt:p>
      <tt:p begin="5s" end="6s" tts:fontStyle="italic">Italic <tt:span tts:fontStyle="normal">not</tt:span></tt:p>
    </tt:div>
  </tt:body>
</tt:tt>
)";

constexpr std::string_view kDocumentAsSubRip = R"(1
00:00:11,500 --> 00:00:13,480
Hello
<i><font color="#FFFF00">big </font></i>world & <more>

2
00:00:13,600 --> 00:00:13,950
{\an8}High

3
00:00:14,000 --> 00:00:16,000
{\an8}Top <b><u>bold</u></b>

4
00:00:30,000 --> 00:00:31,000
{\an8}<font color="#FF0000">Pixels</font>

5
00:00:32,000 --> 00:00:33,000
<s>Low</s>

6
00:01:41,000 --> 00:01:42,000
First

7
00:01:42,500 --> 00:01:43,500
Second

8
00:01:44,500 --> 00:01:51,000
<i>Cut at the div's end</i>

9
00:03:21,000 --> 00:03:26,000
Until the next

10
00:03:26,000 --> 00:03:27,000
<i>Italic </i>not

)";

// SubRip as --clean writes it, with CR LF.
std::string WithCrLf(std::string_view text) {
  return std::regex_replace(std::string(text), std::regex("\n"), "\r\n");
}

class TtmlTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFileBytes(folder_.File("in.ttml"), kDocument); }

  std::string Converted(std::vector<std::string> arguments, const std::string& input,
                        const std::string& extension) {
    arguments.insert(arguments.end(), {"-o", "out", input});
    return ConvertedInFolder(folder_.Path(), arguments, "out" + extension);
  }

  TempFolder folder_;
};

TEST_F(TtmlTest, ReadsTimesStylesAndRegionsAsTtmlDefinesThem) {
  EXPECT_EQ(Converted({"-f", "srt", "--clean"}, "in.ttml", ".srt"), WithCrLf(kDocumentAsSubRip));
  // Detected by content; --from forces it.
  EXPECT_EQ(Converted({"-f", "srt", "--clean", "--from", "ttml"}, "in.ttml", ".srt"),
            WithCrLf(kDocumentAsSubRip));
}

TEST_F(TtmlTest, AnElementInsideACueHidesItsTextAndEndsItself) {
  WriteFileBytes(folder_.File("inner.ttml"),
                 "<tt xmlns=\"http://www.w3.org/ns/ttml\"><body><div>"
                 "<p begin=\"1s\" end=\"2s\">A<metadata>hidden</metadata><p>inner</p>B</p>"
                 "<p begin=\"3s\" end=\"4s\">C<x:y xmlns:x=\"urn:x\">hidden</x:y></p>"
                 "</div></body></tt>");
  EXPECT_EQ(Converted({"-f", "srt", "--clean"}, "inner.ttml", ".srt"),
            WithCrLf("1\n00:00:01,000 --> 00:00:02,000\nAB\n\n2\n00:00:03,000 --> 00:00:04,000\nC\n\n"));
}

TEST_F(TtmlTest, StylesAreTextAloneUnlessTranslated) {
  const std::string plain = Converted({"-f", "srt", "--legacy"}, "in.ttml", ".Srt");
  EXPECT_NE(plain.find("\r\nHello\r\nbig world & <more>\r\n"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("{\\an8}"), std::string::npos) << plain;
}

TEST_F(TtmlTest, RoundTripKeepsEveryCue) {
  Converted({"-f", "ttml", "--clean"}, "in.ttml", ".ttml");
  ASSERT_EQ(ReadFileBytes(folder_.File("out.ttml")).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
  std::rename(folder_.File("out.ttml").c_str(), folder_.File("again.ttml").c_str());
  EXPECT_EQ(Converted({"-f", "srt", "--clean"}, "again.ttml", ".srt"), WithCrLf(kDocumentAsSubRip));
}

TEST_F(TtmlTest, EncodingOptionsDoNotApply) {
  // The declaration names the encoding; --from-encoding and --to-encoding are not used.
  WriteFileBytes(folder_.File("latin.ttml"),
                 "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                 "<tt xmlns=\"http://www.w3.org/ns/ttml\"><body><div>"
                 "<p begin=\"1s\" end=\"2s\">Caf\xE9</p></div></body></tt>\n");
  EXPECT_NE(Converted({"-f", "srt", "--from-encoding", "cp1251"}, "latin.ttml", ".srt")
                .find("Caf\xC3\xA9"),
            std::string::npos);
  WriteFileBytes(folder_.File("cafe.srt"), "1\n00:00:01,000 --> 00:00:02,000\nCaf\xC3\xA9 & 1 < 2 > 0\n\n");
  const std::string written = Converted({"-f", "ttml", "--to-encoding", "latin1"}, "cafe.srt", ".ttml");
  EXPECT_NE(written.find(">Caf\xC3\xA9 &amp; 1 &lt; 2 &gt; 0</p>"), std::string::npos) << written;
}

TEST_F(TtmlTest, MalformedInputIsRefusedNamingTheLineAndNothingIsWritten) {
  struct Case {
    std::string document;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"<tt xmlns=\"http://www.w3.org/ns/ttml\"><body>\n<p begin=\"1s\">A</div>\n</body></tt>",
       "bad.ttml: line 2: not well-formed XML (mismatched tag)"},
      {"<tt xmlns=\"http://www.w3.org/ns/ttml\"><body>\n\n<p begin=\"1.5\">A</p></body></tt>",
       "bad.ttml: line 3: '1.5' is not a time expression (begin)"},
      {"<tt xmlns=\"http://www.w3.org/ns/ttml\" xmlns:ttp=\"http://www.w3.org/ns/ttml#parameter\""
       " ttp:frameRate=\"0\"><body/></tt>",
       "bad.ttml: line 1: '0' is not a rate (frameRate)"},
      {"<tt xmlns=\"http://www.w3.org/ns/ttml\"><body><div><p begin=\"1s\" end=\"2s\">A</p>",
       "bad.ttml: line 1: not well-formed XML (no element found)"},
  };
  for (const Case& c : cases) {
    WriteFileBytes(folder_.File("bad.ttml"), c.document);
    const ProgramRun run =
        RunRivletWithArguments(folder_.Path(), {"-f", "srt", "-o", "bad", "bad.ttml"});
    EXPECT_EQ(run.exit_code, 1) << c.document;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(FileNames(folder_.Path()).count("bad.srt"), 0u) << c.document;
  }
}

TEST_F(TtmlTest, TextThatIsNotUtf8IsRefusedNamingTheCue) {
  // Cues given to the library may hold any bytes; TTML's text must be UTF-8.
  rivlet::Options options;
  options.format = "ttml";
  const rivlet::Writer writer(options);
  std::vector<rivlet::Cue> cues(2);
  cues[0].end_ms = 1000;
  cues[0].lines = {"fine"};
  cues[1].start_ms = 1000;
  cues[1].end_ms = 2000;
  cues[1].lines = {"Caf\xE9"};
  const std::string path = folder_.File("out.ttml");
  try {
    writer.write(cues, rivlet::Output::file(path));
    ADD_FAILURE() << "written";
  } catch (const rivlet::Error& error) {
    EXPECT_NE(std::string(error.what()).find("cue 2: its text is not UTF-8"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(FileNames(folder_.Path()).count("out.ttml"), 0u);
}

TEST_F(TtmlTest, WithoutExpatATtmlInputFailsNamingThePackageAndTheOthersConvert) {
  WriteFileBytes(folder_.File("next.srt"), "1\n00:00:01,000 --> 00:00:02,000\nHello\n\n");
  RivletProcess program({.folder = folder_.Path(),
                         .arguments = {"-f", "vtt", "in.ttml", "next.srt"},
                         .environment = PreloadFromCopy(RIVLET_MISSING_EXPAT, folder_.Path())});
  const ProgramRun run = program.Finish();
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.errors.find("in.ttml: XML cannot be read, as the expat library (libexpat.so.1) is "
                            "missing; install the package libexpat1"),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(FileNames(folder_.Path()).count("in.vtt"), 0u);
  EXPECT_EQ(FileNames(folder_.Path()).count("next.vtt"), 1u);
}

// A SubRip text's cues as (times, text with the tags and the spaces at the
// ends of words taken out), for comparing what two programs made.
std::vector<std::string> PlainCues(const std::string& subrip) {
  const std::string untagged =
      std::regex_replace(subrip, std::regex("</?(i|b|u|s|font)( [^>]*)?>|\\{[^}]*\\}"), "");
  std::vector<std::string> cues;
  const std::regex cue("(\\d\\d:\\d\\d:\\d\\d,\\d\\d\\d --> \\d\\d:\\d\\d:\\d\\d,\\d\\d\\d)\\n([^]*?)(\\n\\n|$)");
  for (auto match = std::sregex_iterator(untagged.begin(), untagged.end(), cue);
       match != std::sregex_iterator(); ++match) {
    std::string text = (*match)[2].str();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    cues.push_back((*match)[1].str() + " " +
                   std::regex_replace(text, std::regex(" *\r?\n *| +$"), "|"));
  }
  std::sort(cues.begin(), cues.end());
  return cues;
}

TEST_F(TtmlTest, TtconvReadsTheOutputBackWithEveryCueItsTimeTextAndStyles) {
  if (!OutputOf("ttconv --help")) GTEST_SKIP() << "ttconv (python3-ttconv) is not installed";
  Converted({"-f", "ttml", "--clean"}, "in.ttml", ".ttml");
  ASSERT_TRUE(OutputOf("cd " + ShellQuoted(folder_.Path().string()) +
                       " && ttconv convert -i out.ttml -o peer.srt"))
      << "ttconv refused the output";
  const std::string peer = ReadFileBytes(folder_.File("peer.srt"));
  EXPECT_EQ(PlainCues(peer), PlainCues(std::string(kDocumentAsSubRip))) << peer;
  // The styles ttconv's SubRip shows: italics, bold and colour.
  for (const std::string_view styled :
       {"<i>big </i>", "<b>bold</b>", "<font color=\"#ffff00ff\">", "<font color=\"#ff0000ff\">Pixels",
        "<i>Cut at the div's end</i>", "<i>Italic </i>not"}) {
    EXPECT_NE(peer.find(styled), std::string::npos) << styled << "\n" << peer;
  }
}

}  // namespace
