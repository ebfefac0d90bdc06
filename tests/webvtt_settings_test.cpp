#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/shell_command.h"
#include "support/temp_folder.h"

// WebVTT's cue settings through the binary: kept from WebVTT into WebVTT,
// read as the cue's place into the other targets, and written from the place
// that another format gives.

namespace {

class WebVttSettingsTest : public ::testing::Test {
 protected:
  std::string Converted(const std::vector<std::string>& arguments, const std::string& output) {
    return ConvertedInFolder(folder_.Path(), arguments, output);
  }
  TempFolder folder_;
};

constexpr const char* kPlacedCues =
    "WEBVTT\r\n\r\n"
    "1\r\n00:00:01.000 --> 00:00:02.000 \tline:0   align:start bogus region:r\r\nTop left\r\n\r\n"
    "00:00:03.000 --> 00:00:04.000 position:10%,line-left align:left size:35% line:90%,end\r\n"
    "Where did he go?\r\n\r\n"
    "00:00:05.000 --> 00:00:06.000 vertical:up line:0 vertical:lr\r\n<i>Down</i>\r\n";

constexpr const char* kPlacedCuesAsWebVtt =
    "WEBVTT\r\n\r\n"
    "00:00:01.000 --> 00:00:02.000 line:0 align:start\r\nTop left\r\n\r\n"
    "00:00:03.000 --> 00:00:04.000 position:10%,line-left align:left size:35% line:90%,end\r\n"
    "Where did he go?\r\n\r\n"
    "00:00:05.000 --> 00:00:06.000 line:0 vertical:lr\r\n<i>Down</i>\r\n\r\n";

}  // namespace

// The settings are no markup of the text: WebVTT into WebVTT keeps the valid
// ones whatever --styles says (which keeps the tags as text), and only them.
TEST_F(WebVttSettingsTest, WebVttIntoWebVttKeepsTheValidSettings) {
  WriteFileBytes(folder_.File("in.vtt"), kPlacedCues);
  EXPECT_EQ(Converted({"-f", "vtt", "-o", "out", "in.vtt"}, "out.vtt"), kPlacedCuesAsWebVtt);
  std::string tags_as_text = kPlacedCuesAsWebVtt;
  tags_as_text.replace(tags_as_text.find("<i>Down</i>"), 11, "&lt;i&gt;Down&lt;/i&gt;");
  EXPECT_EQ(Converted({"-f", "vtt", "--styles", "keep", "-o", "kept", "in.vtt"}, "kept.vtt"),
            tags_as_text);
}

TEST_F(WebVttSettingsTest, TheSettingsPlaceTheCueInTargetsThatPlaceByAlignment) {
  WriteFileBytes(folder_.File("in.vtt"), kPlacedCues);
  const std::string script = Converted({"-f", "ass", "-o", "out", "in.vtt"}, "out.ass");
  EXPECT_NE(script.find(",{\\an7}Top left\r\n"), std::string::npos) << script;
  // A position that is anchored at its side keeps the column; a line near
  // the bottom is the default row, and vertical text has no alignment.
  EXPECT_NE(script.find(",{\\an1}Where did he go?\r\n"), std::string::npos) << script;
  EXPECT_NE(script.find(",{\\i1}Down\r\n"), std::string::npos) << script;
  EXPECT_EQ(Converted({"-f", "srt", "--clean", "-o", "out", "in.vtt"}, "out.srt"),
            "1\r\n00:00:01,000 --> 00:00:02,000\r\n{\\an7}Top left\r\n\r\n"
            "2\r\n00:00:03,000 --> 00:00:04,000\r\n{\\an1}Where did he go?\r\n\r\n"
            "3\r\n00:00:05,000 --> 00:00:06,000\r\n<i>Down</i>\r\n\r\n");
  // Under --legacy, SubRip keeps the input's markup as text, and places nothing.
  EXPECT_EQ(Converted({"-f", "srt", "--legacy", "-o", "plain", "in.vtt"}, "plain.Srt").find("{\\an"),
            std::string::npos);
  EXPECT_EQ(Converted({"-f", "microdvd", "--to-fps", "25", "-o", "out", "in.vtt"}, "out.sub"),
            "{1}{1}25\r\n{25}{50}{P:0,0}Top left\r\n{75}{100}Where did he go?\r\n"
            "{125}{150}{y:i}Down\r\n");
}

// A place that another format gives becomes WebVTT's settings, which read
// back as the same place.
TEST_F(WebVttSettingsTest, SubStationAlignmentsBecomeSettingsThatComeBack) {
  WriteFileBytes(folder_.File("in.ass"),
                 "[Events]\r\n"
                 "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n"
                 "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\an8}Top\r\n"
                 "Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,{\\an4}Middle left\r\n"
                 "Dialogue: 0,0:00:05.00,0:00:06.00,Default,,0,0,0,,{\\an9}Top right\r\n"
                 "Dialogue: 0,0:00:07.00,0:00:08.00,Default,,0,0,0,,{\\an2}Bottom\r\n");
  const std::string webvtt = Converted({"-f", "vtt", "-o", "out", "in.ass"}, "out.vtt");
  EXPECT_EQ(webvtt,
            "WEBVTT\r\n\r\n"
            "00:00:01.000 --> 00:00:02.000 line:0\r\nTop\r\n\r\n"
            "00:00:03.000 --> 00:00:04.000 line:50%,center align:left\r\nMiddle left\r\n\r\n"
            "00:00:05.000 --> 00:00:06.000 line:0 align:right\r\nTop right\r\n\r\n"
            "00:00:07.000 --> 00:00:08.000\r\nBottom\r\n\r\n");
  const std::string back = Converted({"-f", "ass", "-o", "back", "out.vtt"}, "back.ass");
  for (const char* event : {",{\\an8}Top\r\n", ",{\\an4}Middle left\r\n", ",{\\an9}Top right\r\n",
                            ",Bottom\r\n"}) {
    EXPECT_NE(back.find(event), std::string::npos) << event << "\n" << back;
  }
  if (!OutputOf("ffmpeg -version")) GTEST_SKIP() << "ffmpeg is not installed";
  std::optional<std::string> subrip =
      OutputOf("ffmpeg -v error -i " + ShellQuoted(folder_.File("out.vtt")) + " -f srt -");
  ASSERT_TRUE(subrip) << "ffmpeg refused the WebVTT output";
  std::erase(*subrip, '\r');
  EXPECT_EQ(*subrip,
            "1\n00:00:01,000 --> 00:00:02,000\nTop\n\n2\n00:00:03,000 --> 00:00:04,000\n"
            "Middle left\n\n3\n00:00:05,000 --> 00:00:06,000\nTop right\n\n"
            "4\n00:00:07,000 --> 00:00:08,000\nBottom\n\n");
}

// A timing line of settings without end (up to the longest line read) keeps
// only what one cue can hold.
TEST_F(WebVttSettingsTest, EndlessSettingsKeepOnlyTheValidOnes) {
  std::string line = "00:00:01.000 --> 00:00:02.000";
  for (int repeat = 0; repeat < 2000; ++repeat) line += " align:left line:0";
  line += " position:" + std::string(20000, '1') + "% size:50%";
  WriteFileBytes(folder_.File("in.vtt"), "WEBVTT\n\n" + line + "\nText\n");
  EXPECT_EQ(Converted({"-f", "vtt", "-o", "out", "in.vtt"}, "out.vtt"),
            "WEBVTT\r\n\r\n00:00:01.000 --> 00:00:02.000 align:left line:0 size:50%\r\nText\r\n\r\n");
}
