/*
 * Checks two writers that share the extension MPL but treat frames differently. MPlayer2 turns
 * them into tenths of a second with the frame rate, while MPlayer copies the frame texts and
 * ignores the rate. Each has a golden file and a table of inputs with their rates and full
 * outputs.
 */
#include <gtest/gtest.h>

#include "support/writer_output.h"

namespace {

constexpr std::string_view kMPlayer2 = "MPlayer2 (*.MPL)";
constexpr std::string_view kMPlayer = "MPlayer (*.MPL)";

struct Case {
  const char* name;
  std::string_view input;
  double frame_rate;
  std::string_view output;
};

}  // namespace

TEST(MPlayer2, GoldenFile) {
  EXPECT_EQ(ConvertWith(kMPlayer2, GoldenFile("mplayer2/example.sub"), 25.0),
            GoldenFile("mplayer2/example.mpl"));
}

TEST(MPlayer2, EdgeCases) {
  // Tenths are cut, not rounded: frame 1234 at 25 is 49.36 s and gives 493. Zero is written as 00,
  // which is also what an unreadable or empty frame text gives.
  const Case cases[] = {
      {"hundredths are cut", "{137}{1234}x", 25, "[54][493]x\r\n"},
      {"no 256-second cycle", "{6399}{6500}x", 25, "[2559][2600]x\r\n"},
      {"cut at 23.976", "{1000}{1}x", 23.976, "[417][00]x\r\n"},
      {"empty text and unreadable frame", "{x}{0}", 25, "[00][00]\r\n"},
      {"bars stay", "{25}{50}a|b|c", 25, "[10][20]a|b|c\r\n"},
      {"last line empty", "{25}{50}Hi\r\n\r\n", 25, "[10][20]Hi\r\n[00][00]\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertWith(kMPlayer2, c.input, c.frame_rate), c.output) << c.name;
  }
}

TEST(MPlayer, GoldenFile) {
  EXPECT_EQ(ConvertWith(kMPlayer, GoldenFile("mplayer/example.sub"), 25.0),
            GoldenFile("mplayer/example.Mpl"));
}

TEST(MPlayer, EdgeCases) {
  // The third field is 0 in each case. Empty frame texts stay empty here, so an empty last line
  // gives ,,0, with no zeros filled in.
  const Case cases[] = {
      {"frame texts as typed", "{0125}{0200}Hi", 25, "0125,0200,0,Hi\r\n"},
      {"non-digit frame texts", "{a b}{-7}Hi", 25, "a b,-7,0,Hi\r\n"},
      {"rate ignored", "{125}{200}Hi", 23.976, "125,200,0,Hi\r\n"},
      {"rate not even used", "{125}{200}Hi", 0, "125,200,0,Hi\r\n"},
      {"empty text", "{1}{2}", 25, "1,2,0,\r\n"},
      {"last line empty", "{1}{2}a|b\r\n\r\n", 25, "1,2,0,a|b\r\n,,0,\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertWith(kMPlayer, c.input, c.frame_rate), c.output) << c.name;
  }
}
