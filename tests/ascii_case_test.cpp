#include <gtest/gtest.h>

#include <string_view>

#include "common/ascii_case.h"

namespace {

// Where a part first stands in any case: a part that starts with a letter or
// with another byte, at the start, the end, after a near miss, or nowhere.
TEST(AsciiCase, FindIgnoringCaseGivesWhereThePartFirstStands) {
  struct Case {
    std::string_view text;
    std::string_view part;
    std::size_t found;
  };
  constexpr std::size_t npos = std::string_view::npos;
  const Case cases[] = {
      {"<SAMI>", "<sami>", 0},
      {"x<SAM <Sami>", "<sami>", 6},
      {"<body><BODY", "<body", 0},
      {"text </Body>", "</body", 5},
      {"ab<", "<sync", npos},
      {"<syn", "<sync", npos},
      {"no tag here", "<sync", npos},
      {"Dialogue: 0", "dialogue:", 0},
      {"a dIaLoGuE", "dialogue", 2},
      {"dialogu", "dialogue", npos},
      {"", "", 0},
      {"abc", "", 0},
      {"", "<", npos},
      {"x<<y", "<y", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindIgnoringCase(c.text, c.part), c.found) << c.text << " / " << c.part;
  }
}

}  // namespace
