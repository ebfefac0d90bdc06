#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/lrc.h"
#include "platform/refusal.h"
#include "platform/text_file_reader.h"
#include "stages/cue_copy.h"
#include "support/detected_format.h"
#include "support/read_cues.h"
#include "support/program_run.h"
#include "support/shell_command.h"
#include "support/temp_folder.h"

// LRC lyrics: their times, tags and ends as players read them, written back,
// and read by ffmpeg.

namespace {

// Each cue as "start-end text", cues joined by "; ", the tags it carries as
// "{tag|tag}" before it.
std::string ReadLrc(const std::string& bytes) {
  return ReadCues(OpenLrcReader, "in.lrc", bytes, {}, [](const Cue& cue) {
    std::string tags(cue.lrc_tags);
    std::replace(tags.begin(), tags.end(), '\n', '|');
    return (tags.empty() ? "" : "{" + tags + "}") + TimesAndLines(cue);
  });
}

std::string Repeated(const std::string& text, int count) {
  std::string repeated;
  while (count-- > 0) repeated += text;
  return repeated;
}

}  // namespace

TEST(Lrc, ReadsTimesTagsAndEndsInFileOrder) {
  struct Case {
    const char* name;
    std::string input;
    std::string cues;
  };
  const std::vector<Case> cases = {
      {"every form of time", "[00:01]a\n[00:02.5]b\n[00:03.25]c\n[00:04.125]d\n[100:00.00]e\n",
       "1000-2500 a; 2500-3250 b; 3250-4125 c; 4125-6000000 d; 6000000-6005000 e"},
      {"several times give a cue each, in the order written",
       "[00:05.00][00:20.00] Chorus \n[00:10.00]Verse\n",
       "5000-20000 Chorus; 20000-10000 Chorus; 10000-15000 Verse"},
      {"a time of no text ends the cue before it and is none",
       "[00:00.50]\n[00:01.00]One\n[00:02.00]\n[00:02.50]  \n[00:03.00]Two\n[00:04.00]\n",
       "1000-2000 One; 3000-4000 Two"},
      {"the last cue lasts 5 s, or as long as it takes to read at 15 characters a second",
       "[00:01.00]" + std::string(100, 'x') + "\n", "1000-7667 " + std::string(100, 'x')},
      {"characters, not bytes", "[00:01.00]" + std::string(50, 'a') + Repeated("\xC3\xA9", 40) + "\n",
       "1000-7000 " + std::string(50, 'a') + Repeated("\xC3\xA9", 40)},
      {"an offset makes the times after it earlier, or later, never below zero",
       "[offset:+1500]\n[00:01.00]a\n[00:03.00]b\n[offset:-500]\n[00:04.00]c\n[offset:700]\n"
       "[00:04.50]d\n",
       "0-1500 a; 1500-4500 b; 4500-3800 c; 3800-8800 d"},
      {"the ID tags go with the cue after them; others and stray lines are skipped",
       "[ar: Someone]\r\n[ti:A song]\r\n[length: 03:20]\r\n[re:Some editor]\r\nno time here\r\n"
       "\r\n[al:An album]\r\n[00:01.00]One\r\n[by:Me]\r\n[00:02.00]Two\r\n",
       "{[ar: Someone]|[ti:A song]|[al:An album]}1000-2000 One; {[by:Me]}2000-7000 Two"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadLrc(c.input), c.cues) << c.name;
}

TEST(Lrc, ATimeOrOffsetThatCannotBeReadIsRefusedNamingTheLine) {
  const std::vector<std::string> malformed = {
      "[00:6x.00]text", "[00:60.00]text", "[00:01.1234]text", "[00:01.00[00:02.00]text",
      "[1] a footnote", "[offset:soon]",
  };
  for (const std::string& line : malformed) {
    try {
      ReadLrc("[ar:x]\n[00:00.00]first\n\n" + line + "\n[00:09.00]last\n");
      ADD_FAILURE() << "read: " << line;
    } catch (const Refusal& refusal) {
      EXPECT_NE(refusal.Message().find("in.lrc: line 4: "), std::string::npos)
          << refusal.Message();
    }
  }
}

TEST(Lrc, IsDetectedByItsTimesAfterAnyTags) {
  EXPECT_EQ(DetectedFormatName("[ti:Song]\n[ar:Someone]\n\n[00:12.34]Hello\n"), "lrc");
  EXPECT_EQ(DetectedFormatName("\xEF\xBB\xBF[00:12]Hello\n"), "lrc");
  // The bracketed times of the other formats stay theirs.
  EXPECT_EQ(DetectedFormatName("[00:00:05]Hello\n[00:00:08]\n"), "dks");
  EXPECT_EQ(DetectedFormatName("[52][78]Hello\n"), "mpl2");
  EXPECT_EQ(DetectedFormatName("[ti:Song]\nno lyrics\n"), "none");
}

TEST(Lrc, WritesOneLineACueAndATimeOfNoTextWhereAGapFollows) {
  const std::string subrip =
      "1\n00:00:01,000 --> 00:00:02,000\nTwo\nlines\n\n"
      "2\n00:00:02,000 --> 00:00:03,504\nTouching\n\n"
      "3\n00:00:05,000 --> 00:00:09,000\nOverlapped\n\n"
      "4\n00:00:08,000 --> 01:40:00,000\nLong\n";
  EXPECT_EQ(ConvertedAlone("in.srt", subrip, {"-f", "lrc"}, "out.lrc"),
            "[00:01.00]Two lines\r\n[00:02.00]Touching\r\n[00:03.50]\r\n[00:05.00]Overlapped\r\n"
            "[00:08.00]Long\r\n[100:00.00]\r\n");
}

TEST(Lrc, KeepsItsIdTagsIntoLrcAndWritesNoOffset) {
  const std::string lyrics =
      "[ar:Someone]\n[ti:A song]\n[offset:+500]\n[re:Some editor]\n[00:01.50]One\n"
      "[al:An album]\n[00:03.00]Two\n[00:05.00]\n";
  EXPECT_EQ(ConvertedAlone("in.lrc", lyrics, {"-f", "lrc"}, "out.lrc"),
            "[ar:Someone]\r\n[ti:A song]\r\n[00:01.00]One\r\n[al:An album]\r\n[00:02.50]Two\r\n"
            "[00:04.50]\r\n");
  EXPECT_EQ(ConvertedAlone("in.lrc", lyrics, {"-f", "srt"}, "out.srt"),
            "1\r\n00:00:01,000 --> 00:00:02,500\r\nOne\r\n\r\n"
            "2\r\n00:00:02,500 --> 00:00:04,500\r\nTwo\r\n\r\n");
}

// A stage that keeps a cue past its reader's next call keeps its tags too.
TEST(Lrc, ACopyOfACueHoldsItsOwnTags) {
  CueCopy copy;
  {
    std::string tags = "[ar:Someone]\n[ti:A song]";
    Cue cue;
    cue.lrc_tags = tags;
    copy.Assign(cue);
    tags.assign(tags.size(), '-');
  }
  EXPECT_EQ(copy.TheCue().lrc_tags, "[ar:Someone]\n[ti:A song]");
}

TEST(Lrc, AMalformedInputWritesNothingAndFails) {
  TempFolder folder;
  WriteFileBytes(folder.File("in.lrc"), "[00:01.00]One\n[00:02.00]Two\n[00:0x.00]Bad\n");
  const ProgramRun run = RunRivletWithArguments(folder.Path(), {"-f", "srt", "in.lrc"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.errors.find("in.lrc: line 3: a time that is not"), std::string::npos)
      << run.errors;
  EXPECT_EQ(FileNames(folder.Path()), (std::set<std::string>{"in.lrc"}));
  // Nor on standard output, which is written in place: the input is read whole first.
  const ProgramRun piped =
      RunRivletWithArguments(folder.Path(), {"-f", "srt", "-o", "-", "in.lrc"});
  EXPECT_EQ(piped.exit_code, 1);
  EXPECT_EQ(piped.output, "");
}

// ffmpeg reads every cue at its start (within 10 ms) with its text; the times
// of no text are cues of no text to it.
TEST(Lrc, FfmpegReadsEveryCueAtItsStart) {
  if (!OutputOf("ffmpeg -version")) GTEST_SKIP() << "ffmpeg is not installed";
  TempFolder folder;
  WriteFileBytes(folder.File("in.sub"),
                 "{0}{25}First|cue\r\n{391}{782}Hello\r\n{782}{900}Next\r\n{3125}{3233}Bye\r\n");
  ConvertedInFolder(folder.Path(), {"-f", "lrc", "-r", "23.976", "-o", "out", "in.sub"},
                    "out.lrc");
  const std::optional<std::string> subrip =
      OutputOf("ffmpeg -v error -i " + ShellQuoted(folder.File("out.lrc")) + " -f srt -");
  ASSERT_TRUE(subrip) << "ffmpeg refused the LRC output";
  struct Read {
    std::int64_t start;
    std::string text;
  };
  std::vector<Read> read;
  std::istringstream lines(*subrip);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find(" --> ") == std::string::npos) continue;
    const std::int64_t start = ((std::stoll(line.substr(0, 2)) * 60 + std::stoll(line.substr(3, 2))) * 60 +
                                std::stoll(line.substr(6, 2))) * 1000 + std::stoll(line.substr(9, 3));
    std::string text;
    while (std::getline(lines, line) && !line.empty() && line != "\r") {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      text += line;
    }
    if (!text.empty()) read.push_back({start, text});
  }
  const std::vector<Read> expected = {
      {0, "First cue"}, {16308, "Hello"}, {32616, "Next"}, {130338, "Bye"}};
  ASSERT_EQ(read.size(), expected.size()) << *subrip;
  for (std::size_t at = 0; at < read.size(); ++at) {
    EXPECT_LE(std::llabs(read[at].start - expected[at].start), 10) << "cue " << at + 1;
    EXPECT_EQ(read[at].text, expected[at].text) << "cue " << at + 1;
  }
}
