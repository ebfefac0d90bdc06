#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/peer_cues.h"
#include "support/program_run.h"
#include "support/shell_command.h"
#include "support/temp_folder.h"

// The formats only batch mode offers, and --clean SubRip and SubStation Alpha,
// through the real binary; then read back by the players' own readers.

namespace {

std::string Golden(const std::string& name) {
  return ReadFileBytes(std::string(RIVLET_TEST_DATA) + "/golden/batch_targets/" + name);
}

class BatchTargetsTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFileBytes(folder_.File("ep01.sub"), Golden("example.sub")); }

  ProgramRun Run(std::vector<std::string> arguments) {
    arguments.push_back("ep01.sub");
    return RunRivletWithArguments(folder_.Path(), arguments);
  }

  // Runs the conversion into out.EXTENSION and returns the file's bytes.
  std::string Converted(std::vector<std::string> arguments, const std::string& extension) {
    arguments.insert(arguments.end(), {"-o", "out", "ep01.sub"});
    return ConvertedInFolder(folder_.Path(), arguments, "out" + extension);
  }

  TempFolder folder_;
};

}  // namespace

TEST_F(BatchTargetsTest, EachTargetWritesItsGoldenBytes) {
  struct Case {
    std::vector<std::string> arguments;
    std::string extension;
    std::string golden;
  };
  const std::vector<Case> cases = {
      {{"-f", "vtt"}, ".vtt", "example.vtt"},
      {{"-f", "ass"}, ".ass", "example.ass"},
      {{"-f", "microdvd", "--to-fps", "25"}, ".sub", "example_25fps.sub"},
      {{"-f", "srt", "--clean"}, ".srt", "clean.Srt"},
      {{"-f", "ssa", "--clean"}, ".ssa", "clean.Ssa"},
      // Its own rate and the codes kept: MicroDVD gives back what it read.
      {{"-f", "microdvd", "--styles", "keep"}, ".sub", "example.sub"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Converted(c.arguments, c.extension), Golden(c.golden)) << Shown(c.arguments);
  }
}

TEST_F(BatchTargetsTest, ShiftAndOutputRateMoveEveryCue) {
  struct Case {
    std::vector<std::string> arguments;
    std::string extension;
    // The line written for the cue {375}{750}Hello|World, and for {0}{24}First cue.
    std::string moved_cue;
    std::string first_cue;
  };
  const std::vector<Case> cases = {
      {{"-f", "srt", "--clean", "--shift", "-1.5"}, ".srt", "00:00:14,141 --> 00:00:29,781",
       "00:00:00,000 --> 00:00:00,000"},
      // Under --legacy the moved time is cut as always.
      {{"-f", "srt", "--legacy", "--shift", "00:01:00.5"}, ".Srt", "00:01:16,140 --> 00:01:31,780",
       "00:01:00,500 --> 00:01:01,500"},
      {{"-f", "vtt", "--shift", "+2"}, ".vtt", "00:00:17.641 --> 00:00:33.281",
       "00:00:02.000 --> 00:00:03.001"},
      {{"-f", "ass", "--shift", "-0.005"}, ".ass", "0:00:15.64,0:00:31.28",
       "0:00:00.00,0:00:01.00"},
      // Frame formats: the nearest frame at the output rate.
      {{"-f", "mplayer", "--to-fps", "25"}, ".mpl", "391,782,0,Hello|World", "0,25,0,First cue"},
      {{"-f", "mplayer", "--shift", "1"}, ".mpl", "399,774,0,Hello|World", "24,48,0,First cue"},
      {{"-f", "macsub", "--to-fps", "50", "--shift", "-1"}, ".scr", "/732", "/0\r\nFirst cue"},
      {{"-f", "pjs", "--to-fps", "29.97"}, ".pjs", "    469,    938, \"Hello|World\"",
       "      0,     30, \"First cue\""},
      {{"-f", "microdvd", "--to-fps", "29.97", "--shift", "0.5"}, ".sub", "{484}{952}Hello|World",
       "{15}{45}First cue"},
  };
  for (const Case& c : cases) {
    const std::string written = Converted(c.arguments, c.extension);
    EXPECT_NE(written.find(c.moved_cue), std::string::npos) << Shown(c.arguments) << written;
    EXPECT_NE(written.find(c.first_cue), std::string::npos) << Shown(c.arguments) << written;
  }
  // Without either option the frame formats copy the frames as written.
  WriteFileBytes(folder_.File("ep01.sub"), "{0375}{0750}Hello|World\r\n");
  EXPECT_EQ(Converted({"-f", "mplayer"}, ".mpl"), "0375,0750,0,Hello|World\r\n");
}

TEST_F(BatchTargetsTest, MicroDvdOutputOverTheInputIsRefusedWithTheWayOut) {
  const ProgramRun run = Run({"-f", "microdvd"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.errors.find("-o"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("-d"), std::string::npos) << run.errors;
  EXPECT_EQ(ReadFileBytes(folder_.File("ep01.sub")), Golden("example.sub"));
}

// Read back by ffmpeg and by aeidon (Gaupol's library): every cue at its time
// with its text.
namespace {

constexpr const char* kAeidonScript =
    "import sys, aeidon\n"
    "project = aeidon.Project()\n"
    "project.open_main(sys.argv[1], 'utf_8')\n"
    "for cue in project.subtitles:\n"
    "    print('%d %d %s' % (round(cue.start_seconds * 1000), round(cue.end_seconds * 1000),\n"
    "                        cue.main_text.replace('\\n', '|')))\n";

// A Python that has aeidon, the system's first (a user's own Python may lack it).
std::optional<std::string> PythonWithAeidon() {
  for (const std::string python : {"/usr/bin/python3", "python3"}) {
    if (OutputOf(ShellQuoted(python) + " -c 'import aeidon'")) return python;
  }
  return std::nullopt;
}

std::vector<PeerCue> AeidonCues(const std::string& python, const std::string& path) {
  std::vector<PeerCue> cues;
  const std::optional<std::string> output =
      OutputOf(ShellQuoted(python) + " -c " + ShellQuoted(kAeidonScript) + " " + ShellQuoted(path));
  if (!output) return cues;
  std::istringstream lines(WithoutTags(*output));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    PeerCue cue;
    fields >> cue.start_ms >> cue.end_ms;
    std::getline(fields >> std::ws, cue.text);
    cues.push_back(cue);
  }
  return cues;
}

struct ReadBack {
  std::vector<std::string> arguments;
  std::string extension;
  // What the format can show: milliseconds, or hundredths as milliseconds.
  std::vector<PeerCue> cues;
  // A reader's own rounding of frame times.
  std::int64_t tolerance_ms;
};

// The example's cues, at 23.976 frames per second.
std::vector<PeerCue> ExampleCues(bool hundredths) {
  if (hundredths) {
    return {{0, 1000, "First cue"},
            {15640, 31280, "Hello|World"},
            {41710, 43710, "Three|lines|here"},
            {125000, 129300, "Bye, now"}};
  }
  return {{0, 1001, "First cue"},
          {15641, 31281, "Hello|World"},
          {41708, 43710, "Three|lines|here"},
          {125000, 129296, "Bye, now"}};
}

std::vector<ReadBack> ReadBacks() {
  return {
      {{"-f", "vtt"}, ".vtt", ExampleCues(false), 0},
      {{"-f", "srt", "--clean"}, ".srt", ExampleCues(false), 0},
      {{"-f", "ass"}, ".ass", ExampleCues(true), 0},
      {{"-f", "ssa", "--clean"}, ".ssa", ExampleCues(true), 0},
      {{"-f", "microdvd"}, ".sub", ExampleCues(false), 1},
  };
}

void ExpectCues(const std::vector<PeerCue>& read, const ReadBack& expected,
                const std::string& reader) {
  ASSERT_EQ(read.size(), expected.cues.size()) << reader << " " << Shown(expected.arguments);
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(reader + " " + Shown(expected.arguments) + " cue " + std::to_string(i + 1));
    EXPECT_LE(std::llabs(read[i].start_ms - expected.cues[i].start_ms), expected.tolerance_ms)
        << read[i].start_ms;
    EXPECT_LE(std::llabs(read[i].end_ms - expected.cues[i].end_ms), expected.tolerance_ms)
        << read[i].end_ms;
    EXPECT_EQ(read[i].text, expected.cues[i].text);
  }
}

}  // namespace

TEST_F(BatchTargetsTest, FfmpegReadsEveryCueAtItsTime) {
  if (!OutputOf("ffmpeg -version")) GTEST_SKIP() << "ffmpeg is not installed";
  for (const ReadBack& read_back : ReadBacks()) {
    Converted(read_back.arguments, read_back.extension);
    const std::optional<std::string> subrip = OutputOf(
        "ffmpeg -v error -i " + ShellQuoted(folder_.File("out" + read_back.extension)) + " -f srt -");
    ASSERT_TRUE(subrip) << "ffmpeg refused " << Shown(read_back.arguments);
    ExpectCues(SubRipCues(*subrip), read_back, "ffmpeg");
  }
}

TEST_F(BatchTargetsTest, AeidonReadsEveryCueAtItsTime) {
  const std::optional<std::string> python = PythonWithAeidon();
  if (!python) GTEST_SKIP() << "python3-aeidon is not installed";
  for (const ReadBack& read_back : ReadBacks()) {
    Converted(read_back.arguments, read_back.extension);
    std::vector<PeerCue> read = AeidonCues(*python, folder_.File("out" + read_back.extension));
    // aeidon takes MicroDVD's frame-rate line for a cue of its own (and sorts it by its time).
    std::erase_if(read, [](const PeerCue& cue) { return cue.text == "23.976"; });
    ExpectCues(read, read_back, "aeidon");
  }
}

// WebVTT's character references give the text's "&", "<" and ">" back as they
// were, beside the tags of its styles.
TEST_F(BatchTargetsTest, FfmpegReadsWebVttTextAsItWas) {
  if (!OutputOf("ffmpeg -version")) GTEST_SKIP() << "ffmpeg is not installed";
  WriteFileBytes(folder_.File("ep01.sub"),
                 "{1}{1}25\r\n{0}{25}Tom & Jerry <3\r\n{25}{50}{y:i}a > b|x --> y &amp; z\r\n");
  Converted({"-f", "vtt"}, ".vtt");
  std::optional<std::string> subrip =
      OutputOf("ffmpeg -v error -i " + ShellQuoted(folder_.File("out.vtt")) + " -f srt -");
  ASSERT_TRUE(subrip) << "ffmpeg refused the WebVTT output";
  std::erase(*subrip, '\r');
  EXPECT_EQ(*subrip,
            "1\n00:00:00,000 --> 00:00:01,000\nTom & Jerry <3\n\n"
            "2\n00:00:01,000 --> 00:00:02,000\n<i>a > b</i>\nx --> y &amp; z\n\n");
}

// Every target that ffmpeg or aeidon reads, written by default, comes back
// from it with every cue at its start and end to the unit the target shows,
// and with its text.
namespace {

// The cues of an input at 23.976 frames per second whose times fall between
// the units of every target, the first late enough for any target to load.
constexpr const char* kBetweenUnits =
    "{1}{1}23.976\r\n{48}{96}First cue\r\n{375}{750}Hello|World\r\n"
    "{1000}{1048}{y:i}Three|lines|here\r\n{2997}{3100}Bye, now\r\n";

struct PeerReadBack {
  std::string format;
  std::string extension;
  // The unit of the target's times, in milliseconds.
  double unit_ms;
  bool ffmpeg_reads;
  bool aeidon_reads;
  // What stands between the display lines where the target has no break.
  std::string joined_by = "|";
  // How far the peer's reading of the times may stray besides: ffmpeg reads
  // SCC's drop-frame timecodes as seconds and 30 frames a second, up to the
  // two frames that a minute drops from its time.
  double reader_drift_ms = 0;
};

std::vector<PeerReadBack> PeerReadBacks() {
  return {
      {"srt", ".srt", 1, true, true},          {"vtt", ".vtt", 1, true, true},
      {"ass", ".ass", 10, true, true},         {"ssa", ".ssa", 10, true, true},
      {"microdvd", ".sub", 1, true, true},     {"mpl2", ".mpl", 100, true, true},
      {"subviewer2", ".sub", 10, true, true},  {"tmplayer", ".txt", 1000, true, true},
      {"lrc", ".lrc", 10, true, true, " "},    {"subviewer1", ".sub", 1000, true, false},
      {"smi", ".smi", 1, true, false},         {"jss", ".jss", 10, true, false},
      {"rt", ".rt", 10, true, false},          {"sbv", ".sbv", 1, true, false},
      {"scc", ".scc", 1001.0 / 30, true, false, "|", 2 * 1001.0 / 30},
  };
}

// The cues as read, without the empty ones that end a cue in the formats of
// starts alone, each display line without the blanks around it.
std::vector<PeerCue> TextCues(std::vector<PeerCue> cues) {
  const std::string line_break = "|";
  std::vector<PeerCue> kept;
  for (PeerCue& cue : cues) {
    std::string text;
    std::size_t begin = 0;
    while (begin <= cue.text.size()) {
      std::size_t end = cue.text.find(line_break, begin);
      if (end == std::string::npos) end = cue.text.size();
      std::string line = cue.text.substr(begin, end - begin);
      line.erase(0, line.find_first_not_of(' '));
      line.erase(line.find_last_not_of(' ') + 1);
      if (!line.empty()) text += (text.empty() ? "" : "|") + line;
      begin = end + line_break.size();
    }
    if (text.empty()) continue;
    cue.text = text;
    kept.push_back(cue);
  }
  return kept;
}

void ExpectCuesBetweenUnits(const std::vector<PeerCue>& read, const PeerReadBack& row,
                            const std::string& reader) {
  // The exact times of the frames, in milliseconds.
  const double rate = 23.976;
  const struct {
    double start_ms;
    double end_ms;
    const char* text;
  } expected[] = {{48 / rate * 1000, 96 / rate * 1000, "First cue"},
                  {375 / rate * 1000, 750 / rate * 1000, "Hello|World"},
                  {1000 / rate * 1000, 1048 / rate * 1000, "Three|lines|here"},
                  {2997 / rate * 1000, 3100 / rate * 1000, "Bye, now"}};
  ASSERT_EQ(read.size(), std::size(expected)) << reader << " " << row.format;
  // To the nearest unit, and the reader's own milliseconds.
  const double tolerance = row.unit_ms / 2 + row.reader_drift_ms + 1;
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(reader + " " + row.format + " cue " + std::to_string(i + 1));
    EXPECT_LE(std::abs(static_cast<double>(read[i].start_ms) - expected[i].start_ms), tolerance)
        << read[i].start_ms;
    EXPECT_LE(std::abs(static_cast<double>(read[i].end_ms) - expected[i].end_ms), tolerance)
        << read[i].end_ms;
    std::string text = expected[i].text;
    for (std::size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', bar)) {
      text.replace(bar, 1, row.joined_by);
      bar += row.joined_by.size();
    }
    EXPECT_EQ(read[i].text, text);
  }
}

}  // namespace

TEST_F(BatchTargetsTest, FfmpegReadsEveryTargetItKnowsAsWrittenByDefault) {
  if (!OutputOf("ffmpeg -version")) GTEST_SKIP() << "ffmpeg is not installed";
  WriteFileBytes(folder_.File("ep01.sub"), kBetweenUnits);
  for (const PeerReadBack& row : PeerReadBacks()) {
    if (!row.ffmpeg_reads) continue;
    Converted({"-f", row.format}, row.extension);
    const std::optional<std::string> subrip = OutputOf(
        "ffmpeg -v error -i " + ShellQuoted(folder_.File("out" + row.extension)) + " -f srt -");
    ASSERT_TRUE(subrip) << "ffmpeg refused " << row.format;
    ExpectCuesBetweenUnits(TextCues(SubRipCues(*subrip)), row, "ffmpeg");
  }
}

TEST_F(BatchTargetsTest, AeidonReadsEveryTargetItKnowsAsWrittenByDefault) {
  const std::optional<std::string> python = PythonWithAeidon();
  if (!python) GTEST_SKIP() << "python3-aeidon is not installed";
  WriteFileBytes(folder_.File("ep01.sub"), kBetweenUnits);
  for (const PeerReadBack& row : PeerReadBacks()) {
    if (!row.aeidon_reads) continue;
    Converted({"-f", row.format}, row.extension);
    std::vector<PeerCue> read = AeidonCues(*python, folder_.File("out" + row.extension));
    // aeidon takes MicroDVD's frame-rate line for a cue of its own.
    std::erase_if(read, [](const PeerCue& cue) { return cue.text == "23.976"; });
    ExpectCuesBetweenUnits(TextCues(read), row, "aeidon");
  }
}

// SubRip's colours of six digits and of eight (#RRGGBBAA, as ttconv writes
// them, the alpha left out) become WebVTT's colour classes, each the nearest
// class; and a class read from WebVTT is that colour again.
TEST_F(BatchTargetsTest, ColoursBecomeTheNearestWebVttClassAndComeBack) {
  struct Case {
    std::string colour;
    std::string webvtt_class;
    std::string subrip_colour;
  };
  const Case cases[] = {
      {"#ff0000ff", "red", "#FF0000"},   {"#00FF0080", "lime", "#00FF00"},
      {"#00ffff", "cyan", "#00FFFF"},    {"#FFA500", "yellow", "#FFFF00"},
      {"#C000C0", "magenta", "#FF00FF"}, {"#101080", "blue", "#0000FF"},
      {"#E0E0E0", "white", "#FFFFFF"},   {"#202020", "black", "#000000"},
  };
  for (const Case& c : cases) {
    WriteFileBytes(folder_.File("in.srt"), "1\r\n00:00:01,000 --> 00:00:02,000\r\n<font color=\"" +
                                               c.colour + "\">Hi</font> there\r\n\r\n");
    const std::string webvtt =
        ConvertedInFolder(folder_.Path(), {"-f", "vtt", "-o", "out", "in.srt"}, "out.vtt");
    EXPECT_NE(webvtt.find("\r\n<c." + c.webvtt_class + ">Hi</c> there\r\n"), std::string::npos)
        << c.colour << "\n" << webvtt;
    const std::string subrip =
        ConvertedInFolder(folder_.Path(), {"-f", "srt", "-o", "back", "out.vtt"}, "back.srt");
    EXPECT_NE(subrip.find("\r\n<font color=\"" + c.subrip_colour + "\">Hi</font> there\r\n"),
              std::string::npos)
        << c.colour << "\n" << subrip;
  }
}

// The forms that today's players read, against the dialogue's (--legacy).
TEST_F(BatchTargetsTest, TmPlayerJacoSubAndPjsWriteWhatPlayersRead) {
  WriteFileBytes(folder_.File("ep01.sub"),
                 "{1}{1}25\r\n{25}{60}Say \"hi\"|there\r\n{60}{80}Next\r\n{120}{130}Last\r\n");
  struct Case {
    std::string format;
    std::string extension;
    std::string by_default;
    std::string legacy;
  };
  const Case cases[] = {
      // Whole seconds; an end of no text only where the next cue starts later.
      {"tmplayer", ".txt",
       "00:00:01:Say \"hi\"|there\r\n00:00:02:Next\r\n00:00:03:\r\n00:00:05:Last\r\n",
       "00:00:01,0=Say \"hi\"|there\r\n00:00:02,4=\r\n00:00:02,4=Next\r\n00:00:03,2=\r\n"
       "00:00:04,8=Last\r\n00:00:05,2=\r\n"},
      {"jss", ".jss", "0:00:01.00 0:00:02.40 {NTP} Say \"hi\"\\nthere\r\n",
       "0:00:01.00 0:00:02.40 {NTP} Say \"hi\"/nthere\r\n"},
      {"pjs", ".pjs", "     25,     60, \"Say 'hi'|there\"\r\n",
       "     25,     60, \"Say \"hi\"|there\"\r\n"},
  };
  for (const Case& c : cases) {
    const std::string written = Converted({"-f", c.format}, c.extension);
    EXPECT_NE(written.find(c.by_default), std::string::npos) << c.format << "\n" << written;
    const std::string legacy_name = "legacy" + c.extension;
    const std::string legacy = ConvertedInFolder(
        folder_.Path(), {"-f", c.format, "--legacy", "-o", legacy_name, "ep01.sub"}, legacy_name);
    EXPECT_NE(legacy.find(c.legacy), std::string::npos) << c.format << "\n" << legacy;
  }
}
