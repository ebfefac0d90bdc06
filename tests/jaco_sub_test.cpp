/*
 * Checks the Jaco Sub writer against a golden file and against short inputs whose full output is
 * known. Each edge case lists only its cue lines, and the loop puts the fixed header in front
 * before comparing.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/writer_output.h"

namespace {

constexpr std::string_view kJacoSub = "Jaco Sub 2.7+ (*.JSS)";

// Expected once, ahead of the cues, and also when the input is empty.
constexpr std::string_view kHeader =
    "#T100\r\n\r\n# Directive entries\r\n#D\r\n"
    "#D1\r\n#D2\r\n#D3\r\n#D4\r\n#D5\r\n#D6\r\n#D7\r\n#D8\r\n#D9\r\n#D10\r\n"
    "#D11\r\n#D12\r\n#D13\r\n#D14\r\n#D15\r\n#D16\r\n#D17\r\n#D18\r\n#D19\r\n#D20\r\n"
    "#D21\r\n#D22\r\n#D23\r\n#D24\r\n#D25\r\n#D26\r\n#D27\r\n#D28\r\n#D29\r\n\r\n";

}  // namespace

TEST(JacoSub, GoldenFile) {
  EXPECT_EQ(ConvertWith(kJacoSub, GoldenFile("jaco_sub/example.sub"), 25.0),
            GoldenFile("jaco_sub/example.Jss"));
}

TEST(JacoSub, EdgeCases) {
  struct Case {
    const char* name;
    std::string_view input;
    std::string_view cue_lines;
  };
  // Times are in hundredths of a second at 25 frames per second: frame 137 is 5.48 s. A frame text
  // that is no number counts as 0 without touching the other time, and an empty input still yields
  // one empty cue.
  const Case cases[] = {
      {"one line", "{137}{200}Hi", "0:00:05.48 0:00:08.00 {NTP} Hi\r\n"},
      {"only the first bar is marked", "{0}{0}a|b|c", "0:00:00.00 0:00:00.00 {NTP} a/nb|c\r\n"},
      {"bar at the end", "{0}{0}a|", "0:00:00.00 0:00:00.00 {NTP} a/n\r\n"},
      {"empty text keeps the space", "{0}{0}", "0:00:00.00 0:00:00.00 {NTP} \r\n"},
      {"empty input", "", "0:00:00.00 0:00:00.00 {NTP} \r\n"},
      {"last line empty", "{25}{50}Hi\r\n\r\n",
       "0:00:01.00 0:00:02.00 {NTP} Hi\r\n0:00:00.00 0:00:00.00 {NTP} \r\n"},
      {"unreadable frame gives zero", "{x}{50}Hi", "0:00:00.00 0:00:02.00 {NTP} Hi\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertWith(kJacoSub, c.input), std::string(kHeader) + std::string(c.cue_lines))
        << c.name;
  }
}
