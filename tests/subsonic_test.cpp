#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>

#include "support/writer_output.h"

namespace {

constexpr std::string_view kSubSonic = "SubSonic (*.SUB)";

std::ptrdiff_t LineCount(const std::string& output) {
  return std::count(output.begin(), output.end(), '\n');
}

}  // namespace

TEST(SubSonic, GoldenFile) {
  EXPECT_EQ(ConvertWith(kSubSonic, GoldenFile("subsonic/example.sub"), 25.0),
            GoldenFile("subsonic/example_output.sub"));
}

TEST(SubSonic, EdgeCases) {
  struct Case {
    const char* name;
    std::string_view input;
    std::string_view output;
  };
  // At 25 frames per second a span is 6400 frames.
  const Case cases[] = {
      {"last frame of span 0", "{6000}{6399}x", "1 240.00 \\ ~:\\x\r\n1 255.96\r\n"},
      {"across into span 1", "{6399}{6400}x", "1 255.96 \\ ~:\\x\r\n"},
      {"across into span 2", "{12750}{12850}x", "1 254.00 \\ ~:\\x\r\n"},
      {"starts exactly on a span", "{6400}{6450}x", "1 0.00 \\ ~:\\x\r\n1 2.00\r\n"},
      {"end before start, same span", "{500}{250}x", "1 20.00 \\ ~:\\x\r\n1 10.00\r\n"},
      {"end before start, earlier span", "{6500}{100}x", "1 4.00 \\ ~:\\x\r\n"},
      {"only the first bar goes", "{25}{50}a|b|c", "1 1.00 \\ ~:\\ab|c\r\n1 2.00\r\n"},
      {"empty text", "{0}{0}", "1 0.00 \\ ~:\\\r\n1 0.00\r\n"},
      {"last line empty", "{25}{50}Hi\r\n\r\n",
       "1 1.00 \\ ~:\\Hi\r\n1 2.00\r\n1 0.00 \\ ~:\\\r\n1 0.00\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertWith(kSubSonic, c.input), c.output) << c.name;
}

TEST(SubSonic, SpansOfTinyRatesStaySound) {
  // Span numbers far past any integer's range: frames 1 and 2 still lie in different spans,
  // equal frames in the same one, and infinite spans compare equal.
  const double denorm_min = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(LineCount(ConvertWith(kSubSonic, "{1}{2}x", 1e-300)), 1);
  EXPECT_EQ(LineCount(ConvertWith(kSubSonic, "{1}{1}x", 1e-300)), 2);
  EXPECT_EQ(LineCount(ConvertWith(kSubSonic, "{2147483647}{2147483647}x", denorm_min)), 2);
}

TEST(SubSonic, SpanFollowsTheTimeShown) {
  // At 1.1 fps frame 4224 is 3840 s = 15 spans, which frame / (rate * 256)
  // computes as 14.999...: the show line says "0.00", so the cue lies in span
  // 15 and keeps its clear line.
  EXPECT_EQ(ConvertWith(kSubSonic, "{4224}{4300}x", 1.1), "1 0.00 \\ ~:\\x\r\n1 69.09\r\n");
  EXPECT_EQ(ConvertWith(kSubSonic, "{4223}{4224}x", 1.1), "1 255.09 \\ ~:\\x\r\n");
}
