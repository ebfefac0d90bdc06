#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

using Arguments = std::vector<std::string>;

// One cue of each problem: an overlap, a zero duration, a cue out of order
// and empty, reading too fast, a long line, too many lines, gaps too small.
constexpr std::string_view kProblems =
    "1\r\n00:00:01,000 --> 00:00:05,000\r\nA line that is rather long for one\r\n\r\n"
    "2\r\n00:00:04,000 --> 00:00:04,000\r\nb\r\n\r\n"
    "3\r\n00:00:03,000 --> 00:00:03,500\r\n<i> </i>\r\n\r\n"
    "4\r\n00:00:06,000 --> 00:00:06,200\r\nreading far too fast\r\n\r\n"
    "5\r\n00:00:06,250 --> 00:00:30,000\r\none\r\ntwo\r\nthree\r\n\r\n"
    "6\r\n00:00:30,500 --> 00:00:31,500\r\nfine\r\n\r\n";
const Arguments kRules = {"--max-line-length", "30", "--min-duration", "1",  "--max-duration",
                          "10",                "--max-cps", "20",        "--max-lines", "2",
                          "--min-gap",         "0.1"};

class CheckTest : public testing::Test {
 protected:
  CheckTest() { WriteFileBytes(folder_.File("film.srt"), kProblems); }

  ProgramRun Run(Arguments arguments, std::string_view standard_input = {}) {
    return RunRivletWithArguments(folder_.Path(), arguments, standard_input);
  }

  TempFolder folder_;
};

}  // namespace

TEST_F(CheckTest, ReportsEachProblemOnALineAndExitsWithOne) {
  Arguments arguments = {"--check", "film.srt"};
  arguments.insert(arguments.end(), kRules.begin(), kRules.end());
  const ProgramRun run = Run(arguments);
  EXPECT_EQ(run.exit_code, 1) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output,
            "film.srt:1 (00:00:01.000): overlaps the next cue\n"
            "film.srt:1 (00:00:01.000): line longer than 30\n"
            "film.srt:2 (00:00:04.000): zero or negative duration\n"
            "film.srt:3 (00:00:03.000): out of order\n"
            "film.srt:3 (00:00:03.000): empty\n"
            "film.srt:3 (00:00:03.000): shorter than --min-duration\n"
            "film.srt:4 (00:00:06.000): shorter than --min-duration\n"
            "film.srt:4 (00:00:06.000): 100.0 characters per second\n"
            "film.srt:4 (00:00:06.000): gap below --min-gap\n"
            "film.srt:5 (00:00:06.250): longer than --max-duration\n"
            "film.srt:5 (00:00:06.250): more than 2 lines\n");
  EXPECT_FALSE(std::filesystem::exists(folder_.File("film.Srt")));
}

TEST_F(CheckTest, WritesJsonLinesAndNamesStandardInputAsADash) {
  const ProgramRun run = Run({"--check", "--check-format", "json", "--min-gap", "0.1", "-"},
                             kProblems);
  EXPECT_EQ(run.exit_code, 1) << run.errors;
  EXPECT_EQ(run.output,
            "{\"file\":\"-\",\"cue\":1,\"start_ms\":1000,\"problem\":\"overlap\","
            "\"message\":\"overlaps the next cue\"}\n"
            "{\"file\":\"-\",\"cue\":2,\"start_ms\":4000,\"problem\":\"duration\","
            "\"message\":\"zero or negative duration\"}\n"
            "{\"file\":\"-\",\"cue\":3,\"start_ms\":3000,\"problem\":\"out_of_order\","
            "\"message\":\"out of order\"}\n"
            "{\"file\":\"-\",\"cue\":3,\"start_ms\":3000,\"problem\":\"empty\","
            "\"message\":\"empty\"}\n"
            "{\"file\":\"-\",\"cue\":4,\"start_ms\":6000,\"problem\":\"gap\","
            "\"message\":\"gap below --min-gap\"}\n");
}

TEST_F(CheckTest, ExitsAsDiffDoes) {
  WriteFileBytes(folder_.File("fine.srt"), "1\r\n00:00:01,000 --> 00:00:02,000\r\nfine\r\n");
  WriteFileBytes(folder_.File("frames.sub"), "{25}{50}fine\r\n");
  const ProgramRun fine = Run({"--check", "fine.srt"});
  EXPECT_EQ(fine.exit_code, 0) << fine.errors;
  EXPECT_EQ(fine.output, "");
  EXPECT_EQ(Run({"--check", "-r", "25", "frames.sub"}).exit_code, 0);
  // A frame-counting input needs its rate; an input that cannot be read is 2.
  const ProgramRun no_rate = Run({"--check", "frames.sub"});
  EXPECT_EQ(no_rate.exit_code, 2);
  EXPECT_NE(no_rate.errors.find("frames.sub: no frame rate: give Options::fps or -r RATE"),
            std::string::npos)
      << no_rate.errors;
  const ProgramRun missing = Run({"--check", "fine.srt", "missing.srt"});
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_NE(missing.errors.find("missing.srt"), std::string::npos) << missing.errors;
  for (const Arguments& not_for_check :
       std::vector<Arguments>{{"-o", "x"}, {"-d", "."}, {"--fix-overlaps"}, {"--remove-hi"},
                              {"--merge-same"}, {"--sync", "1=2"}, {"--change-fps", "25:24"},
                              {"--shift", "1"}, {"--check-format", "xml"}}) {
    Arguments arguments = {"--check", "fine.srt"};
    arguments.insert(arguments.end(), not_for_check.begin(), not_for_check.end());
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.exit_code, 2) << Shown(arguments);
    EXPECT_EQ(run.output, "") << Shown(arguments);
  }
  EXPECT_EQ(Run({"-f", "srt", "--max-lines", "2", "fine.srt"}).exit_code, 2);
}

TEST_F(CheckTest, EscapesTheFileNameInJsonAndShowsHoursInTheTextReport) {
  const std::string name = "say \"hi\"\\back\ttab.srt";
  WriteFileBytes(folder_.File(name), "1\r\n10:02:03,004 --> 10:02:03,004\r\nb\r\n");
  const ProgramRun json = Run({"--check", "--check-format", "json", name});
  EXPECT_EQ(json.exit_code, 1) << json.errors;
  EXPECT_EQ(json.output,
            "{\"file\":\"say \\\"hi\\\"\\\\back\\u0009tab.srt\",\"cue\":1,\"start_ms\":36123004,"
            "\"problem\":\"duration\",\"message\":\"zero or negative duration\"}\n");
  const ProgramRun text = Run({"--check", name});
  EXPECT_EQ(text.exit_code, 1) << text.errors;
  EXPECT_EQ(text.output, name + ":1 (10:02:03.004): zero or negative duration\n");
}
