#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "formats/sbv.h"
#include "formats/subviewer2.h"
#include "platform/refusal.h"
#include "platform/text_file_reader.h"
#include "support/detected_format.h"
#include "support/read_cues.h"
#include "support/program_run.h"
#include "support/shell_command.h"
#include "support/temp_folder.h"

// YouTube's SBV: its records as YouTube and hands write them, told apart from
// SubViewer 2, written, and read back by ffmpeg.

namespace {

// Each cue as "start-end text" with its lines joined by "|", cues by "; ".
std::string ReadSbv(const std::string& bytes) { return ReadCues(OpenSbvReader, "in.sbv", bytes); }

}  // namespace

TEST(Sbv, ReadsItsRecords) {
  struct Case {
    const char* name;
    std::string input;
    std::string cues;
  };
  const std::vector<Case> cases = {
      {"as YouTube writes it", "0:00:00.599,0:00:04.160\n>> ALICE: Hi\nthere\n\n"
                               "0:00:04.160,0:00:06.770\n[br] stays text\n",
       "599-4160 >> ALICE: Hi|there; 4160-6770 [br] stays text"},
      {"CR LF, blank lines around, hours of two digits",
       "\xEF\xBB\xBF\r\n\r\n 12:34:56.789,12:34:57.000 \r\nOne\r\n\r\n\r\n", "45296789-45297000 One"},
      {"a record with no blank line before it", "0:00:01.000,0:00:02.000\nOne\n"
                                                "0:00:03.000,0:00:04.000\nTwo\n",
       "1000-2000 One; 3000-4000 Two"},
      {"a record with no text", "0:00:01.000,0:00:02.000\n\n0:00:03.000,0:00:04.000\nx",
       "1000-2000 ; 3000-4000 x"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadSbv(c.input), c.cues) << c.name;
}

TEST(Sbv, ARecordThatDoesNotStartWithItsTimingIsRefusedNamingTheLine) {
  const std::vector<std::string> malformed = {
      "0:00:01.000,0:00:02.000\nOne\n\nstray text\n",
      "0:00:01.000,0:00:02.000\nOne\n\n0:00:03.00,0:00:04.00\nhundredths\n",
      "0:00:01.000,0:00:02.000\nOne\n\n0:00:61.000,0:01:02.000\nseconds past 59\n",
  };
  for (const std::string& input : malformed) {
    try {
      ReadSbv(input);
      ADD_FAILURE() << "read: " << input;
    } catch (const Refusal& refusal) {
      EXPECT_NE(refusal.Message().find("in.sbv: line 4: not an SBV timing line"),
                std::string::npos)
          << refusal.Message();
    }
  }
}

// Milliseconds without SubViewer 2's header are SBV; the header or
// hundredths keep a file SubViewer 2's.
TEST(Sbv, IsDetectedWhereSubViewer2IsNot) {
  struct Case {
    std::string start;
    const Format* format;
  };
  const std::vector<Case> cases = {
      {"0:00:01.000,0:00:02.000\nHello\n", &kSbvFormat},
      {"\n00:00:01.000,00:00:02.000\nHello\n", &kSbvFormat},
      {"00:00:01.00,00:00:02.00\nHello\n", &kSubViewer2Format},
      {"[INFORMATION]\n[END INFORMATION]\n[SUBTITLE]\n00:00:01.000,00:00:02.000\nHi\n",
       &kSubViewer2Format},
      {"00:00:01.0000,00:00:02.0000\nHello\n", &kSubViewer2Format},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectedFormatName(c.start), c.format->name) << c.start;
  }
}

TEST(Sbv, WritesItsRecordsSeparatedByABlankLine) {
  TempFolder folder;
  WriteFileBytes(folder.File("in.srt"),
                 "1\n00:00:01,005 --> 00:00:02,500\nOne\nTwo\n\n"
                 "2\n10:00:00,000 --> 12:04:05,678\nLate\n");
  EXPECT_EQ(ConvertedInFolder(folder.Path(), {"-f", "sbv", "-o", "out", "in.srt"}, "out.sbv"),
            "0:00:01.005,0:00:02.500\r\nOne\r\nTwo\r\n\r\n"
            "10:00:00.000,12:04:05.678\r\nLate\r\n");
}

TEST(Sbv, AMalformedInputWritesNothingAndFails) {
  TempFolder folder;
  WriteFileBytes(folder.File("in.sbv"), "0:00:01.000,0:00:02.000\nOne\n\n"
                                        "0:00:02.000,0:00:03.000\nTwo\n\n0:00:03.000\nThree\n");
  const ProgramRun run = RunRivletWithArguments(folder.Path(), {"-f", "srt", "in.sbv"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.errors.find("in.sbv: line 7: not an SBV timing line"), std::string::npos)
      << run.errors;
  EXPECT_EQ(FileNames(folder.Path()), (std::set<std::string>{"in.sbv"}));
  // Nor on standard output, which is written in place: the input is read whole first.
  const ProgramRun piped =
      RunRivletWithArguments(folder.Path(), {"-f", "srt", "-o", "-", "in.sbv"});
  EXPECT_EQ(piped.exit_code, 1);
  EXPECT_EQ(piped.output, "");
}

TEST(Sbv, FfmpegReadsEveryCueAtItsTime) {
  if (!OutputOf("ffmpeg -version")) GTEST_SKIP() << "ffmpeg is not installed";
  TempFolder folder;
  WriteFileBytes(folder.File("in.sub"), "{0}{25}First|cue\r\n{391}{782}Hello\r\n{3125}{3233}Bye\r\n");
  ConvertedInFolder(folder.Path(), {"-f", "sbv", "-r", "25", "-o", "out", "in.sub"}, "out.sbv");
  std::optional<std::string> subrip =
      OutputOf("ffmpeg -v error -i " + ShellQuoted(folder.File("out.sbv")) + " -f srt -");
  ASSERT_TRUE(subrip) << "ffmpeg refused the SBV output";
  std::erase(*subrip, '\r');
  EXPECT_EQ(*subrip,
            "1\n00:00:00,000 --> 00:00:01,000\nFirst\ncue\n\n"
            "2\n00:00:15,640 --> 00:00:31,280\nHello\n\n"
            "3\n00:02:05,000 --> 00:02:09,320\nBye\n\n");
}
