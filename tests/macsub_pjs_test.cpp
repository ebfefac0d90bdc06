/*
 * Checks two writers that copy the frame fields of a MicroDVD cue as text instead of turning them
 * into times. Each is compared with a golden file and then run over a table of inputs with their
 * full outputs; the last test repeats one cue at several frame rates.
 */
#include <gtest/gtest.h>

#include "support/writer_output.h"

namespace {

constexpr std::string_view kMacSub = "MacSub (*.SCR)";
constexpr std::string_view kPjs = "Phoenix Japanimati On Society (*.PJS)";

struct Case {
  const char* name;
  std::string_view input;
  std::string_view output;
};

}  // namespace

TEST(MacSub, GoldenFile) {
  EXPECT_EQ(ConvertWith(kMacSub, GoldenFile("macsub/example.sub"), 25.0),
            GoldenFile("macsub/example.Scr"));
}

TEST(MacSub, EdgeCases) {
  // An empty second line is left out, so a| gives the single line a, while a cue with no text at
  // all still gets its blank line. Empty frame texts leave a bare slash.
  const Case cases[] = {
      {"frame texts as typed", "{0375}{0750}Hi", "/0375\r\nHi\r\n/0750\r\n"},
      {"non-digit frame texts", "{a b}{-7}Hi", "/a b\r\nHi\r\n/-7\r\n"},
      {"further bars stay", "{1}{2}a|b|c", "/1\r\na\r\nb|c\r\n/2\r\n"},
      {"bar at the end", "{1}{2}a|", "/1\r\na\r\n/2\r\n"},
      {"empty text", "{1}{2}", "/1\r\n\r\n/2\r\n"},
      {"last line empty", "{1}{2}Hi\r\n\r\n", "/1\r\nHi\r\n/2\r\n/\r\n\r\n/\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertWith(kMacSub, c.input), c.output) << c.name;
}

TEST(Pjs, GoldenFile) {
  EXPECT_EQ(ConvertWith(kPjs, GoldenFile("pjs/example.sub"), 25.0), GoldenFile("pjs/example.Pjs"));
}

TEST(Pjs, EdgeCases) {
  // Frame texts are padded on the left to seven characters, and longer ones stay whole: 0375 gets
  // three spaces, 123456789 none. Quotes inside the text are not escaped.
  const Case cases[] = {
      {"frame texts as typed", "{0375}{0750}Hi", "   0375,   0750, \"Hi\"\r\n"},
      {"six characters", "{123456}{1}x", " 123456,      1, \"x\"\r\n"},
      {"seven and more characters are not cut", "{1234567}{123456789}x",
       "1234567,123456789, \"x\"\r\n"},
      {"quotes and bars stay", "{1}{2}say \"a|b\"", "      1,      2, \"say \"a|b\"\"\r\n"},
      {"last line empty", "{1}{2}Hi\r\n\r\n",
       "      1,      2, \"Hi\"\r\n       ,       , \"\"\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertWith(kPjs, c.input), c.output) << c.name;
}

TEST(MacSubAndPjs, IgnoreTheFrameRate) {
  for (const std::string_view label : {kMacSub, kPjs}) {
    const std::string at_25 = ConvertWith(label, "{375}{750}Hi", 25.0);
    EXPECT_EQ(ConvertWith(label, "{375}{750}Hi", 23.976), at_25) << label;
    // A rate of zero would spoil any division by it, so equal output shows that the rate plays no
    // part.
    EXPECT_EQ(ConvertWith(label, "{375}{750}Hi", 0.0), at_25) << label;
  }
}
