#include "common/real_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(ConsoleNumber, NumberTextIsTheFirstWordOfAtMost64Characters) {
  EXPECT_EQ(NumberText("25"), "25");
  EXPECT_EQ(NumberText("   23.976  fps and more"), "23.976");
  EXPECT_EQ(NumberText(" \t "), "");
  EXPECT_EQ(NumberText(""), "");
  EXPECT_EQ(NumberText(std::string(70, '9')), std::string(64, '9'));
}

TEST(ConsoleNumber, AcceptsTheUsualDecimalForms) {
  const std::vector<std::pair<std::string_view, double>> cases = {
      {"25", 25.0},    {"23.976", 23.976}, {"+25", 25.0},    {"-25", -25.0},
      {"2.5E1", 25.0}, {"2.5e+1", 25.0},   {"250e-1", 25.0}, {".5", 0.5},
      {"25.", 25.0},   {"0", 0.0},         {"007", 7.0},
  };
  for (const auto& [text, value] : cases) {
    const std::optional<double> number = ParseRealNumber(text);
    ASSERT_TRUE(number.has_value()) << text;
    EXPECT_DOUBLE_EQ(*number, value) << text;
  }
}

TEST(ConsoleNumber, GivesInfinityOrZeroOutsideTheRangeOfADouble) {
  EXPECT_TRUE(std::isinf(*ParseRealNumber("1e999")));
  EXPECT_EQ(*ParseRealNumber("1e-999"), 0.0);
}

TEST(ConsoleNumber, RefusesEverythingElse) {
  for (const std::string_view text :
       {"", "abc", "25fps", "1,5", "--1", "+-1", "e5", ".", "+", "1e", "1e+", "1.2.3", "0x19",
        "inf", "nan", "Infinity", "1 2", " 1"}) {
    EXPECT_FALSE(ParseRealNumber(text).has_value()) << text;
  }
}

}  // namespace
