#include <gtest/gtest.h>

#include <string>

#include "support/writer_output.h"

namespace {
constexpr std::string_view kSonicDvd = "SonicDVD (*.SUB)";
}

TEST(SonicDvd, GoldenFile) {
  EXPECT_EQ(ConvertWith(kSonicDvd, GoldenFile("sonic_dvd/example.sub"), 25.0),
            GoldenFile("sonic_dvd/expected.Sub"));
}

TEST(SonicDvd, EdgeCases) {
  struct Case {
    const char* name;
    std::string_view input;
    std::string_view output;
  };
  const Case cases[] = {
      {"one line has no separator", "{25}{50}Hi", "0001  00:00:01:00  00:00:02:00  Hi\r\n"},
      {"bar at the end", "{0}{0}a|", "0001  00:00:00:00  00:00:00:00  a\r\n"},
      {"further bars stay", "{0}{0}a|b|c", "0001  00:00:00:00  00:00:00:00  a\r\nb|c\r\n"},
      {"empty text keeps the two spaces", "{0}{0}", "0001  00:00:00:00  00:00:00:00  \r\n"},
      {"empty input", "", "0001  00:00:00:00  00:00:00:00  \r\n"},
      {"last line empty", "{25}{50}Hi\r\n\r\n",
       "0001  00:00:01:00  00:00:02:00  Hi\r\n\r\n0002  00:00:00:00  00:00:00:00  \r\n"},
      {"no separator after a last two-line cue", "{0}{0}a\r\n{0}{0}b|c",
       "0001  00:00:00:00  00:00:00:00  a\r\n\r\n0002  00:00:00:00  00:00:00:00  b\r\nc\r\n"},
      {"unreadable frame gives zero", "{x}{50}Hi", "0001  00:00:00:00  00:00:02:00  Hi\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertWith(kSonicDvd, c.input), c.output) << c.name;
}

// Each cue's text is its own line number, so every entry shows whether its number matches.
TEST(SonicDvd, CueNumberThresholdsAndNoWrapPast32767) {
  constexpr int kCueCount = 32770;
  std::string input;
  for (int i = 1; i <= kCueCount; ++i) input += "{0}{0}" + std::to_string(i) + "\r\n";
  const std::string output = ConvertWith(kSonicDvd, input);

  EXPECT_TRUE(output.starts_with("0001  00:00:00:00  00:00:00:00  1\r\n\r\n"));
  const struct {
    int cue;
    const char* number;
  } thresholds[] = {{9, "0009"},     {10, "0010"},     {99, "0099"},     {100, "0100"},
                    {999, "0999"},   {1000, "1000"},   {9999, "9999"},   {10000, "10000"},
                    {32767, "32767"}, {32768, "32768"}, {32769, "32769"}};
  for (const auto& threshold : thresholds) {
    const std::string entry = std::string("\r\n\r\n") + threshold.number +
                              "  00:00:00:00  00:00:00:00  " + std::to_string(threshold.cue) +
                              "\r\n\r\n";
    EXPECT_NE(output.find(entry), std::string::npos) << threshold.number;
  }
  EXPECT_TRUE(output.ends_with("\r\n\r\n32770  00:00:00:00  00:00:00:00  32770\r\n"));

  std::size_t separators = 0;
  for (std::size_t at = output.find("\r\n\r\n"); at != std::string::npos;
       at = output.find("\r\n\r\n", at + 1)) {
    ++separators;
  }
  EXPECT_EQ(separators, static_cast<std::size_t>(kCueCount - 1));
}
