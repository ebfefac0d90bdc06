#include <gtest/gtest.h>

#include "support/writer_output.h"

namespace {
constexpr std::string_view kPowerDivx = "PowerDivx (*.PSB)";
}

TEST(PowerDivx, GoldenFile) {
  EXPECT_EQ(ConvertWith(kPowerDivx, GoldenFile("powerdivx/example.sub"), 25.0),
            GoldenFile("powerdivx/example.Psb"));
}

TEST(PowerDivx, EdgeCases) {
  struct Case {
    const char* name;
    std::string_view input;
    std::string_view output;
  };
  const Case cases[] = {
      {"one line", "{25}{50}Hi", "{00:00:01}{00:00:02}Hi\r\n"},
      {"whole seconds, cut", "{125}{137}x", "{00:00:05}{00:00:05}x\r\n"},
      {"braces and bars stay", "{0}{25}a{b}|c|d", "{00:00:00}{00:00:01}a{b}|c|d\r\n"},
      {"bar at the end", "{0}{0}a|", "{00:00:00}{00:00:00}a|\r\n"},
      {"empty text", "{0}{0}", "{00:00:00}{00:00:00}\r\n"},
      {"empty input", "", "{00:00:00}{00:00:00}\r\n"},
      {"frame text that is no number", "{x}{25}Hi", "{00:00:00}{00:00:01}Hi\r\n"},
      {"last line empty", "{25}{50}Hi\r\n\r\n",
       "{00:00:01}{00:00:02}Hi\r\n{00:00:00}{00:00:00}\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertWith(kPowerDivx, c.input), c.output) << c.name;
}
