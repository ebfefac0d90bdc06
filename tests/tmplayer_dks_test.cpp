/*
 * Converts subtitle cues timed in frames into two text formats and compares the complete output,
 * first with golden files and then with short inline cases. In both formats a cue becomes two
 * lines, its start time with the text and its end time alone.
 */
#include <gtest/gtest.h>

#include "support/writer_output.h"

namespace {
constexpr std::string_view kTmPlayer = "TMPlayer (*.TXT)";
constexpr std::string_view kDks = "DKS Subtitle Format (*.DKS)";
}  // namespace

TEST(TmPlayerAndDks, GoldenFiles) {
  EXPECT_EQ(ConvertWith(kTmPlayer, GoldenFile("tmplayer/example.sub"), 25.0),
            GoldenFile("tmplayer/example.Txt"));
  EXPECT_EQ(ConvertWith(kDks, GoldenFile("dks/example.sub"), 25.0),
            GoldenFile("dks/example.Dks"));
}

TEST(TmPlayerAndDks, EdgeCases) {
  struct Case {
    const char* name;
    std::string_view input;
    std::string_view tmplayer;
    std::string_view dks;
  };
  // At 25 fps frame 137 is 5.48 s, cut to 5,4 in one format and to 5 in the other. Empty input
  // still yields one cue at zero, and a blank last line adds another.
  const Case cases[] = {
      {"tenths are cut, seconds are whole", "{137}{200}Hi", "00:00:05,4=Hi\r\n00:00:08,0=\r\n",
       "[00:00:05]Hi\r\n[00:00:08]\r\n"},
      {"only the first bar is marked", "{0}{0}a|b|c", "00:00:00,0=a|b|c\r\n00:00:00,0=\r\n",
       "[00:00:00]a[br]b|c\r\n[00:00:00]\r\n"},
      {"bar at the end", "{0}{0}a|", "00:00:00,0=a|\r\n00:00:00,0=\r\n",
       "[00:00:00]a[br]\r\n[00:00:00]\r\n"},
      {"empty text", "{0}{0}", "00:00:00,0=\r\n00:00:00,0=\r\n", "[00:00:00]\r\n[00:00:00]\r\n"},
      {"empty input", "", "00:00:00,0=\r\n00:00:00,0=\r\n", "[00:00:00]\r\n[00:00:00]\r\n"},
      {"last line empty", "{25}{50}Hi\r\n\r\n",
       "00:00:01,0=Hi\r\n00:00:02,0=\r\n00:00:00,0=\r\n00:00:00,0=\r\n",
       "[00:00:01]Hi\r\n[00:00:02]\r\n[00:00:00]\r\n[00:00:00]\r\n"},
      {"text bytes pass unchanged", "{0}{0}\x82t\xE9|\x01",
       "00:00:00,0=\x82t\xE9|\x01\r\n00:00:00,0=\r\n",
       "[00:00:00]\x82t\xE9[br]\x01\r\n[00:00:00]\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertWith(kTmPlayer, c.input), c.tmplayer) << c.name;
    EXPECT_EQ(ConvertWith(kDks, c.input), c.dks) << c.name;
  }
}
