/*
 * Runs frame-timed cue lines through the SubRip writer and checks the text that comes out: against
 * golden files, against literal strings for small inputs, and, for a very long input, by its end
 * and one sequence number.
 */
#include <gtest/gtest.h>

#include "support/writer_output.h"

namespace {
constexpr std::string_view kSubRip = "SubRip (*.SRT)";
}

TEST(SubRip, GoldenFiles) {
  EXPECT_EQ(ConvertWith(kSubRip, GoldenFile("subrip/example.sub"), 25.0),
            GoldenFile("subrip/example.Srt"));
  EXPECT_EQ(ConvertWith(kSubRip, GoldenFile("subrip/realistic_23976.sub"), 23.976),
            GoldenFile("subrip/realistic_23976.Srt"));
}

TEST(SubRip, EdgeCases) {
  struct Case {
    const char* name;
    std::string_view input;
    std::string_view output;
  };
  // The expected times imply 25 frames per second where no rate is passed: frame 50 is 2 s. An
  // unreadable start counts as zero, and a line with no markers still yields an empty cue.
  const Case cases[] = {
      {"one line", "{25}{50}Hi", "1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n\r\n"},
      {"bar at the end", "{0}{0}a|", "1\r\n00:00:00,000 --> 00:00:00,000\r\na\r\n\r\n"},
      {"further bars stay", "{0}{0}a|b|c", "1\r\n00:00:00,000 --> 00:00:00,000\r\na\r\nb|c\r\n\r\n"},
      {"empty text", "{0}{0}", "1\r\n00:00:00,000 --> 00:00:00,000\r\n\r\n\r\n"},
      {"empty input", "", "1\r\n00:00:00,000 --> 00:00:00,000\r\n\r\n\r\n"},
      {"last line empty", "{25}{50}Hi\r\n\r\n",
       "1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n\r\n"
       "2\r\n00:00:00,000 --> 00:00:00,000\r\n\r\n\r\n"},
      {"not a cue line", "{x}{50}Hi\r\nrubbish",
       "1\r\n00:00:00,000 --> 00:00:02,000\r\nHi\r\n\r\n"
       "2\r\n00:00:00,000 --> 00:00:00,000\r\n\r\n\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertWith(kSubRip, c.input), c.output) << c.name;
}

TEST(SubRip, SequenceNumberKeepsCountingPast32767) {
  std::string input;
  for (int i = 0; i < 32769; ++i) input += "{0}{0}x\r\n";
  const std::string output = ConvertWith(kSubRip, input);
  // The line breaks around the number tie the match to a block's own number line.
  EXPECT_NE(output.find("\r\n\r\n32768\r\n"), std::string::npos);
  EXPECT_TRUE(output.ends_with("\r\n32769\r\n00:00:00,000 --> 00:00:00,000\r\nx\r\n\r\n"));
}
