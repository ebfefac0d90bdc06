#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "formats/scc/cea608.h"
#include "formats/scc/scc_reader.h"
#include "formats/scc/scc_timecode.h"
#include "platform/refusal.h"
#include "support/peer_cues.h"
#include "support/program_run.h"
#include "support/read_cues.h"
#include "support/shell_command.h"
#include "support/temp_folder.h"

// Scenarist SCC: the timecodes, the CEA-608 decoding of hand-made byte pairs,
// the pop-on writer's bytes, late starts and refusals, the round trip, and
// ffmpeg's and ttconv's reading of what is written.

namespace {

std::vector<SeenCue> ReadScc(const std::string& bytes) {
  ReaderSettings settings;
  settings.style_codes = StyleCodes::kTranslate;
  return ReadSeenCues(OpenSccReader, "in.scc", bytes, settings);
}

TEST(SccTimecodeTest, DropFrameLabelsKeepToTheClock) {
  struct Case {
    std::int64_t frame;
    const char* label;
  };
  // Frames 00 and 01 are dropped at each minute but the tenth.
  const Case cases[] = {{0, "00:00:00;00"},      {1799, "00:00:59;29"},
                        {1800, "00:01:00;02"},   {3597, "00:01:59;29"},
                        {3598, "00:02:00;02"},   {17981, "00:09:59;29"},
                        {17982, "00:10:00;00"},  {17983, "00:10:00;01"},
                        {19782, "00:11:00;02"},  {107892, "01:00:00;00"}};
  for (const Case& one : cases) {
    EXPECT_EQ(DropFrameTimecode(one.frame).View(), one.label) << one.frame;
    EXPECT_EQ(FrameOfTimecode(one.label), one.frame) << one.label;
  }
  for (std::int64_t frame = 0; frame < 3 * 17982; ++frame) {
    ASSERT_EQ(FrameOfTimecode(DropFrameTimecode(frame).View()), frame);
  }
  // Non-drop labels count every frame.
  EXPECT_EQ(FrameOfTimecode("00:01:00:00"), 1800);
  EXPECT_EQ(FrameOfTimecode("01:00:00:00"), 108000);
  for (const char* malformed : {"00:01:00;00", "00:01:00;01", "00:00:00;30", "00:60:00;00",
                                "0:00:00;00", "00:00:00.00", "00:00:00;0x"}) {
    EXPECT_EQ(FrameOfTimecode(malformed), std::nullopt) << malformed;
  }
  // 29.97 frames a second, and back to the same frame.
  EXPECT_EQ(MillisecondsOfFrame(30), 1001);
  EXPECT_EQ(MillisecondsOfFrame(1858), 61995);
  for (std::int64_t frame = 0; frame < 200000; frame += 7) {
    ASSERT_EQ(FrameNearest(MillisecondsOfFrame(frame)), frame);
  }
}

// The places of the sets where they differ from ASCII, and the ends of each
// set, as CEA-608 tables them; every character of the sets is sent as its code.
TEST(Cea608Test, TheCharacterSetsAndTheirCodes) {
  struct Case {
    std::uint8_t first;  // 0: a standard character
    std::uint8_t second;
    const char* text;
  };
  const Case cases[] = {
      {0, 0x2A, "á"},     {0, 0x5C, "é"},     {0, 0x5E, "í"},    {0, 0x5F, "ó"},
      {0, 0x60, "ú"},     {0, 0x7B, "ç"},     {0, 0x7C, "÷"},    {0, 0x7D, "Ñ"},
      {0, 0x7E, "ñ"},     {0, 0x7F, "█"},     {0, 0x20, " "},    {0, 0x7A, "z"},
      {0x11, 0x30, "®"},  {0x11, 0x37, "♪"},  {0x11, 0x39, "\u00A0"}, {0x11, 0x3F, "û"},
      {0x12, 0x20, "Á"},  {0x12, 0x28, "*"},  {0x12, 0x2A, "—"}, {0x12, 0x3F, "»"},
      {0x13, 0x20, "Ã"},  {0x13, 0x2B, "\\"}, {0x13, 0x2E, "|"}, {0x13, 0x3F, "┘"},
  };
  for (const Case& one : cases) {
    const std::string_view text = one.first == 0    ? cea608::StandardCharacter(one.second)
                                  : one.first == 0x11 ? cea608::SpecialCharacter(one.second)
                                                      : cea608::ExtendedCharacter(one.first, one.second);
    EXPECT_EQ(text, one.text) << std::hex << int(one.first) << " " << int(one.second);
    std::size_t length = 0;
    const std::optional<cea608::CharacterCode> code = cea608::CodeOf(one.text, length);
    ASSERT_TRUE(code) << one.text;
    EXPECT_EQ(length, std::string_view(one.text).size());
    EXPECT_EQ(one.first == 0 ? code->standard : code->second, one.second) << one.text;
    EXPECT_EQ(code->first, one.first) << one.text;
    // A decoder without the extended set shows a standard character instead.
    if (one.first >= 0x12) {
      EXPECT_TRUE(code->standard >= 0x20 && code->standard < 0x7F) << one.text;
    }
  }
  std::size_t length = 0;
  for (const char* outside : {"€", "`", "\t", "Ω"}) {
    EXPECT_EQ(cea608::CodeOf(outside, length), std::nullopt) << outside;
  }
  // Odd parity on the wire.
  EXPECT_EQ(cea608::WithParity(0x14), 0x94);
  EXPECT_EQ(cea608::WithParity(0x2F), 0x2F);
  EXPECT_EQ(cea608::WithParity(0x00), 0x80);
}

// Pop-on with doubled codes, a mid-row italics code, a green preamble, a
// special and an extended character; a top row; channel 2 left out; roll-up
// with carriage returns; paint-on at a non-drop timecode with a parity error.
constexpr const char* kCaptions =
    "Scenarist_SCC V1.0\n"
    "\n"
    "00:00:00;10\t9420 9420 94ae 94ae 9440 9440 4920 f761 7380 91ae 91ae 68e5 f2e5 "
    "9462 9462 c7ef 9137 9137 4580 92a1 92a1\n"
    "\n"
    "00:00:01;00\t942f 942f\n"
    "\n"
    "00:00:02;00\t942c 942c\n"
    "\n"
    "00:00:02;10\t9420 9420 94ae 94ae 9140 9140 54ef 7080 942f 942f\n"
    "\n"
    "00:00:04;00\t1c20 1c20 e967 6eef f2e5 6480\n"
    "\n"
    "00:00:05;00\t9425 9425 94ad 94ad 94e0 94e0 4f6e e580\n"
    "\n"
    "00:00:06;00\t94ad 94ad 54f7 ef80\n"
    "\n"
    "00:00:07;00\t942c 942c\n"
    "\n"
    "00:01:00:00\t9429 9429 1540 1540 d061 e96e 7480\n"
    "\n"
    "00:01:02;00\t942c 942c\n";

TEST(SccReadingTest, PopOnRollUpAndPaintOnCaptionsAsShown) {
  const std::vector<SeenCue> expected = {
      // Shown by the first EOC (frame 30), erased at frame 60.
      {1001, 2002, "I was here|Go♪É", "i@0:6-10 colour@1:0-7=65280", 0, false},
      // Frame 78, the EOC at the end of its line; erased by the switch to roll-up.
      {2603, 5005, "Top", "", 8, false},
      // From the first character (frame 156) to each carriage return.
      {5205, 6006, "One", "", 0, false},
      {6006, 7007, "One|Two", "", 0, false},
      // Non-drop 00:01:00:00 is frame 1800; the characters start 4 frames on.
      {60193, 61995, "Pain█", "", 8, true},
  };
  EXPECT_EQ(ReadScc(kCaptions), expected);
}

TEST(SccReadingTest, MalformedInputIsRefusedNamingTheLine) {
  struct Case {
    std::string bytes;
    std::uint64_t line;
    std::string message;
  };
  const Case cases[] = {
      {"", 1, "line 1: no Scenarist SCC header"},
      {"Scenarist_SCC V2\n", 1, "line 1: not the Scenarist SCC header"},
      {"Scenarist_SCC V1.0\n\n00:00:01;00\t9420 94g0\n", 3, "line 3: '94g0' is no byte pair"},
      {"Scenarist_SCC V1.0\n\n00:00:01;00\t9420 942\n", 3, "line 3: '942' is no byte pair"},
      {"Scenarist_SCC V1.0\n\n00:01:00;00\t9420\n", 3, "line 3: '00:01:00;00' is no timecode"},
      {"Scenarist_SCC V1.0\n00:00:01;00\n", 2, "line 2: no byte pairs after the timecode"},
      {"Scenarist_SCC V1.0\nhello\n", 2, "line 2: 'hello' is no timecode"},
  };
  for (const Case& one : cases) {
    try {
      ReadScc(one.bytes);
      ADD_FAILURE() << "read: " << one.bytes;
    } catch (const Refusal& refusal) {
      EXPECT_NE(refusal.Message().find(one.message), std::string::npos)
          << refusal.Message() << " for " << one.bytes;
      // The library's error names the line as the message does.
      EXPECT_EQ(refusal.Line(), one.line) << one.bytes;
      EXPECT_FALSE(refusal.File().empty()) << one.bytes;
    }
  }
}

class SccWritingTest : public ::testing::Test {
 protected:
  ProgramRun Convert(const std::string& subrip, const std::vector<std::string>& options = {}) {
    WriteFileBytes(folder_.File("in.srt"), subrip);
    std::vector<std::string> arguments = {"-f", "scc", "-o", "out"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("in.srt");
    return RunRivletWithArguments(folder_.Path(), arguments);
  }
  bool Written() const { return std::filesystem::exists(folder_.File("out.scc")); }

  TempFolder folder_;
};

TEST_F(SccWritingTest, EachCueIsLoadedBeforeItsStartShownAndErased) {
  const ProgramRun run = Convert(
      "1\n00:00:01,000 --> 00:00:02,000\nHi\n\n"
      "2\n00:00:02,100 --> 00:00:04,000\n{\\an8}<i>É</i> a\n\n"
      "3\n00:00:04,000 --> 00:00:05,000\nNo gap\n");
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  // Cue 2 loads in the frames before its start, while cue 1 shows and
  // around its erase; cue 3's end of caption takes cue 2 off, with no erase.
  EXPECT_EQ(ReadFileBytes(folder_.File("out.scc")),
            "Scenarist_SCC V1.0\r\n"
            "\r\n00:00:00;23\t9420 9420 94ae 94ae 94e0 94e0 c8e9\r\n"
            "\r\n00:00:01;00\t942f 942f\r\n"
            "\r\n00:00:01;19\t9420 9420 94ae 94ae 91ce 91ce 4580 92a1 92a1 9120 9120\r\n"
            "\r\n00:00:02;00\t942c 942c\r\n"
            "\r\n00:00:02;02\t6180\r\n"
            "\r\n00:00:02;03\t942f 942f\r\n"
            "\r\n00:00:03;21\t9420 9420 94ae 94ae 94e0 94e0 ceef 2067 6170\r\n"
            "\r\n00:00:04;00\t942f 942f\r\n"
            "\r\n00:00:05;00\t942c 942c\r\n"
            "\r\n");
}

TEST_F(SccWritingTest, ACueWithTooLittleRoomToLoadStartsLateWithAWarning) {
  const ProgramRun run = Convert(
      "1\n00:00:00,100 --> 00:00:01,000\nFirst\n\n"
      "2\n00:00:01,000 --> 00:00:02,000\nSecond\n\n"
      "3\n00:00:01,100 --> 00:00:03,000\nThird\n");
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.errors.find("cue 1: starts late, at 00:00:00;09 rather than 00:00:00;03: time 0"),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(run.errors.find("cue 2:"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("cue 3: starts late, at 00:00:01;11 rather than 00:00:01;03: the cue "
                            "before"),
            std::string::npos)
      << run.errors;
}

TEST_F(SccWritingTest, ALongLineIsBrokenAtWordsAndWhatNoCaptionHoldsIsRefused) {
  ASSERT_EQ(Convert("1\n00:00:01,000 --> 00:00:03,000\n"
                    "This is a rather long line that must be broken\n")
                .exit_code,
            0);
  const ProgramRun back = RunRivletWithArguments(folder_.Path(), {"-f", "srt", "-o", "-", "out.scc"});
  EXPECT_NE(back.output.find("This is a rather long line that\r\nmust be broken\r\n"),
            std::string::npos)
      << back.output;
  std::filesystem::remove(folder_.File("out.scc"));

  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"1\n2\n3\n4\n5", "cue 2: needs 5 rows of at most 32 columns; a caption holds 4"},
      {"one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
       "fifteen sixteen seventeen eighteen nineteen twenty",
       "cue 2: needs 5 rows"},
      {"5 €", "cue 2: the character '€' is in none of the CEA-608 character sets"},
  };
  for (const Case& one : cases) {
    const ProgramRun run =
        Convert("1\n00:00:01,000 --> 00:00:02,000\nfine\n\n2\n00:00:03,000 --> 00:00:04,000\n" +
                one.text + "\n");
    EXPECT_EQ(run.exit_code, 1) << one.text;
    EXPECT_NE(run.errors.find(one.message), std::string::npos) << run.errors;
    EXPECT_FALSE(Written()) << one.text;
  }
}

TEST_F(SccWritingTest, StylesChangeAtSpacesSoThatTheTextStays) {
  // A mid-row code shows as a space: a word takes the style of its first letter.
  ASSERT_EQ(Convert("1\n00:00:01,000 --> 00:00:02,000\n<i>Hel</i>lo wor<u>ld</u>, <i>fine</i>!\n")
                .exit_code,
            0);
  const ProgramRun back = RunRivletWithArguments(
      folder_.Path(), {"-f", "srt", "--styles", "translate", "-o", "-", "out.scc"});
  EXPECT_NE(back.output.find("\r\n<i>Hello</i> world, <i>fine!</i>\r\n"), std::string::npos)
      << back.output;
}

TEST_F(SccWritingTest, ACueAfterTheLastTimecodeIsRefused) {
  const ProgramRun run = Convert("1\n99:59:59,000 --> 100:00:01,000\nLate\n");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.errors.find("cue 1: ends after 99:59:59;29"), std::string::npos) << run.errors;
  EXPECT_FALSE(Written());
}

// Times on frames of 29.97 come back to the millisecond; styles, the top
// and the character sets come back too.
constexpr const char* kRoundTrip =
    "1\r\n00:00:01,001 --> 00:00:02,402\r\n<i>Italic</i> and <u>under</u>\r\n"
    "<font color=\"#FF0000\">red</font> line\r\n\r\n"
    "2\r\n00:00:03,003 --> 00:00:05,005\r\n{\\an8}On top: ½ ¿Qué? Ça «va» ♪ ß\r\n\r\n"
    "3\r\n00:09:59,933 --> 00:10:01,000\r\nAcross ten minutes\r\n\r\n"
    "4\r\n00:59:59,996 --> 01:00:01,565\r\nAn hour in\r\n\r\n";

TEST_F(SccWritingTest, RivletReadsBackWhatItWrites) {
  ASSERT_EQ(Convert(kRoundTrip).exit_code, 0);
  const ProgramRun back = RunRivletWithArguments(
      folder_.Path(), {"-f", "srt", "--styles", "translate", "-o", "-", "out.scc"});
  ASSERT_EQ(back.exit_code, 0) << back.errors;
  EXPECT_EQ(back.output, kRoundTrip);
}

// Read back by the peers: every cue at its time (ffmpeg within a frame,
// ttconv a frame or two late) with its text.
// ffmpeg takes a label for clock time, which drop-frame labels keep to
// within a frame for the first half of each minute.
constexpr const char* kForPeers =
    "1\n00:00:01,000 --> 00:00:02,000\nHello, world!\nA second row\n\n"
    "2\n00:00:02,100 --> 00:00:04,000\n<i>Only italics</i> and plain\n\n"
    "3\n00:00:05,000 --> 00:00:06,500\n{\\an8}É ♪ ü and ½\n\n"
    "4\n00:00:06,500 --> 00:00:09,000\nStraight after, with no gap\n\n"
    "5\n00:01:10,000 --> 00:01:12,000\nThe next minute\n";
const std::vector<PeerCue> kPeerCues = {
    {1000, 2000, "Hello, world!|A second row"},
    {2100, 4000, "Only italics and plain"},
    {5000, 6500, "É ♪ ü and ½"},
    {6500, 9000, "Straight after, with no gap"},
    {70000, 72000, "The next minute"},
};

void ExpectPeerCues(const std::vector<PeerCue>& read, std::int64_t earliest, std::int64_t latest,
                    const std::string& peer) {
  ASSERT_EQ(read.size(), kPeerCues.size()) << peer;
  for (std::size_t index = 0; index < read.size(); ++index) {
    const PeerCue& wrote = kPeerCues[index];
    EXPECT_EQ(read[index].text, wrote.text) << peer << " cue " << index + 1;
    for (const auto& [got, want] : {std::pair{read[index].start_ms, wrote.start_ms},
                                    std::pair{read[index].end_ms, wrote.end_ms}}) {
      EXPECT_GE(got - want, earliest) << peer << " cue " << index + 1;
      EXPECT_LE(got - want, latest) << peer << " cue " << index + 1;
    }
  }
}

TEST_F(SccWritingTest, FfmpegReadsEveryCueWithinAFrame) {
  if (!OutputOf("ffmpeg -version")) GTEST_SKIP() << "ffmpeg is not installed: not read back";
  ASSERT_EQ(Convert(kForPeers).exit_code, 0);
  const std::optional<std::string> subrip =
      OutputOf("ffmpeg -v error -i " + ShellQuoted(folder_.File("out.scc")) + " -f srt -");
  ASSERT_TRUE(subrip) << "ffmpeg refused the SCC output";
  ExpectPeerCues(SubRipCues(*subrip), -34, 34, "ffmpeg");
}

TEST_F(SccWritingTest, TtconvReadsEveryCueWithin100Milliseconds) {
  std::string ttconv;
  for (const char* command : {"tt", "ttconv"}) {
    if (OutputOf(std::string(command) + " convert --help")) ttconv = command;
  }
  if (ttconv.empty()) GTEST_SKIP() << "ttconv (python3-ttconv) is not installed: not read back";
  ASSERT_EQ(Convert(kForPeers).exit_code, 0);
  const std::optional<std::string> done =
      OutputOf(ttconv + " convert -i " + ShellQuoted(folder_.File("out.scc")) + " -o " +
               ShellQuoted(folder_.File("ttconv.srt")));
  ASSERT_TRUE(done) << "ttconv refused the SCC output";
  ExpectPeerCues(SubRipCues(ReadFileBytes(folder_.File("ttconv.srt"))), 0, 100, "ttconv");
}

TEST(SccDetectionTest, TheHeaderTellsSccAndFromForcesIt) {
  TempFolder folder;
  WriteFileBytes(folder.File("captions.txt"), kCaptions);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--legacy", "-f", "srt", "-o", "-", "captions.txt"},
        std::vector<std::string>{"--legacy", "--from", "scc", "-f", "srt", "-o", "-",
                                 "captions.txt"}}) {
    const ProgramRun run = RunRivletWithArguments(folder.Path(), arguments);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_NE(run.output.find("00:00:01,001 --> 00:00:02,002\r\nI was here\r\nGo♪É\r\n"),
              std::string::npos)
        << run.output;
  }
}

}  // namespace
