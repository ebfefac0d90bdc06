/*
 * Checks the IAuthor script that ConvertWith makes from MicroDVD cues. A golden file pins one
 * whole output, while the other tests build their own inputs and look at chosen places in the
 * result. SplitLines cuts the output at its CR LF pairs, and kBlockLines turns a cue's index into
 * the position of its block, so a change to the block's layout breaks the fixed offsets used here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/writer_output.h"

namespace {

constexpr std::string_view kIAuthor = "IAuthor Script (*.TXT)";
// Lines of output per cue, blank ones included. The odd offsets 1 to 33 are blank, so the text
// checked below sits at even offsets such as 0, 2, 20, 30 and 32.
constexpr std::size_t kBlockLines = 34;

std::vector<std::string> SplitLines(const std::string& output) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The search resumes two bytes past each CR LF, so start ends up just after the last pair. Bytes
  // left over there are not returned as a line; they make the check after the loop fail.
  for (std::size_t end; (end = output.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(output.substr(start, end - start));
  }
  EXPECT_EQ(start, output.size()) << "output must end with a line end";
  return lines;
}

}  // namespace

TEST(IAuthorScript, GoldenFile) {
  EXPECT_EQ(ConvertWith(kIAuthor, GoldenFile("iauthor/example.sub"), 25.0),
            GoldenFile("iauthor/example.txt"));
}

TEST(IAuthorScript, RegionAndPictureFollowTheText) {
  struct Case {
    std::string text;
    std::string picture;
    std::string_view region;
  };
  // A character is 15 wide, and the longer line counts. The left edge is 320 less 15 times half
  // the character count, rounded down for one line and up for two: Hello runs from 320 - 30 = 290
  // to 290 + 75 = 365, but with a second line from 320 - 45 = 275 to 350. Only the first bar
  // splits, so there|now counts as nine characters.
  const Case cases[] = {
      {"Hello", "Hello", "290, 170 to 365, 190"},
      {"Hello|you", "Helloyou", "275, 160 to 350, 200"},
      {"you|Hello", "youHello", "275, 160 to 350, 200"},
      {"abcd|abcd", "abcdabcd", "290, 160 to 350, 200"},
      {"Hi|there|now", "Hithere|now", "245, 160 to 380, 200"},
      {"a|", "a", "305, 160 to 320, 200"},
      {"", "", "320, 170 to 320, 190"},
      {std::string(50, 'x'), std::string(50, 'x'), "-55, 170 to 695, 190"},
      {std::string(43, 'x') + "|y", std::string(43, 'x') + "y", "-10, 160 to 635, 200"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = SplitLines(ConvertWith(kIAuthor, "{25}{50}" + c.text));
    // Fatal, because a shorter result would make the reads of lines[0] and lines[20] run out of
    // bounds.
    ASSERT_EQ(lines.size(), kBlockLines) << c.text;
    EXPECT_EQ(lines[0], "BMPFILE: " + c.picture) << c.text;
    EXPECT_EQ(lines[20], "TIME: 1.00 region " + std::string(c.region)) << c.text;
  }
}

TEST(IAuthorScript, OneBlockPerLineNumberedInOrder) {
  const std::vector<std::string> lines =
      SplitLines(ConvertWith(kIAuthor, "{25}{50}a\r\n{6400}{6425}b\r\n{75}{100}c"));
  ASSERT_EQ(lines.size(), 3 * kBlockLines);
  const char* const pictures[] = {"BMPFILE: a", "BMPFILE: b", "BMPFILE: c"};
  // Times start again every 256 seconds: frame 6400 at 25 frames per second is 256 s and gives
  // 0.00, and its end, frame 6425, gives 1.00.
  const char* const starts[] = {"STARTTIME: 1.00", "STARTTIME: 0.00", "STARTTIME: 3.00"};
  const char* const ends[] = {"TIME: 2.00 DISABLE_OGT", "TIME: 1.00 DISABLE_OGT",
                              "TIME: 4.00 DISABLE_OGT"};
  for (std::size_t block = 0; block < 3; ++block) {
    const std::size_t first = block * kBlockLines;
    EXPECT_EQ(lines[first], pictures[block]);
    EXPECT_EQ(lines[first + 2], starts[block]);
    EXPECT_EQ(lines[first + 30], ends[block]);
    EXPECT_EQ(lines[first + 32], "***************** Page #" + std::to_string(block + 1) +
                                     " Finished *******************");
    for (std::size_t line = first + 1; line < first + kBlockLines; line += 2) {
      EXPECT_EQ(lines[line], "") << line;
    }
  }
}

TEST(IAuthorScript, LastLineEmptyGivesABlockOfItsOwn) {
  // The first CR LF ends the cue and the second ends an empty line, which still counts as a cue at
  // time zero. The final line end opens no third line.
  const std::vector<std::string> lines = SplitLines(ConvertWith(kIAuthor, "{25}{50}a\r\n\r\n"));
  ASSERT_EQ(lines.size(), 2 * kBlockLines);
  EXPECT_EQ(lines[kBlockLines], "BMPFILE: ");
  EXPECT_EQ(lines[kBlockLines + 20], "TIME: 0.00 region 320, 170 to 320, 190");
  EXPECT_EQ(lines[kBlockLines + 32], "***************** Page #2 Finished *******************");
}

TEST(IAuthorScript, PageNumberKeepsCountingPast32767) {
  std::string input;
  // 32767 is the largest signed 16-bit number, and the count has to go on past it. The check of
  // the output's end also shows that the last line end adds no page.
  for (int i = 0; i < 32769; ++i) input += "{0}{0}\r\n";
  const std::string output = ConvertWith(kIAuthor, input);
  EXPECT_NE(output.find("Page #32767 Finished"), std::string::npos);
  EXPECT_NE(output.find("Page #32768 Finished"), std::string::npos);
  EXPECT_TRUE(output.ends_with("Page #32769 Finished *******************\r\n\r\n"));
}
