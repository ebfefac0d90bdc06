#include <gtest/gtest.h>

#include <string>

#include "formats/dvd_subtitle.h"
#include "formats/jaco_sub.h"
#include "formats/macsub.h"
#include "formats/microdvd/microdvd_reader.h"
#include "formats/mplayer.h"
#include "formats/pjs.h"
#include "formats/sonic_dvd.h"
#include "formats/subsonic.h"
#include "formats/turbotitler.h"
#include "formats/viplay.h"
#include "platform/text_file_reader.h"
#include "support/temp_folder.h"

// The readers of the plain-text formats Rivlet writes, on the forms that the
// round trips do not make: what other programs or hands write, and the edges
// of Rivlet's own.

namespace {

struct ReaderCase {
  const char* name;
  CueReaderEntry open;
  const char* input;
  // Each cue as "start-end text" with its lines joined by "|", frames as
  // "f375", their texts as written and their milliseconds at 25 frames a second, cues joined by "; ", "(last)" after
  // the cue that says it is the last.
  const char* expected;
};

std::string Time(CueTime time, std::string_view text) {
  if (time.IsFrame()) {
    return "f" + std::to_string(time.FrameNumber()) + "'" + std::string(text) + "'=" +
           std::to_string(time.MillisecondCount());
  }
  return std::to_string(time.MillisecondCount());
}

std::string ReadAll(const ReaderCase& row) {
  TempFolder folder;
  WriteFileBytes(folder.File("in"), row.input);
  TextFileReader input(folder.File("in"));
  ReaderSettings settings;
  settings.frame_rate = 25;
  const std::unique_ptr<CueReader> reader = row.open(input, settings);
  std::string seen;
  while (const Cue* cue = reader->Next()) {
    if (!seen.empty()) seen += "; ";
    seen += Time(cue->start, cue->start_frame_text) + "-" + Time(cue->end, cue->end_frame_text) + " ";
    for (std::size_t line = 0; line < cue->lines.size(); ++line) {
      if (line > 0) seen += '|';
      seen += cue->lines[line];
    }
    if (cue->is_last) seen += "(last)";
  }
  return seen;
}

const ReaderCase kCases[] = {
    {"DvdSubtitleTextBlocksInARow", OpenDvdSubtitleReader,
     "{HEAD\nDISCID=\n}\n{T 00:00:01:50\nOne\n}\n{T 00:00:03:00\nTwo\nlines\n}\n"
     "{T 00:00:04:25\n\n}\n",
     "1500-3000 One; 3000-4250 Two|lines(last)"},
    {"DvdSubtitleBlockWithoutItsBrace", OpenDvdSubtitleReader,
     "{HEAD\n}\n{T 00:00:01:00\nOne\n{T 00:00:02:00\n\n}\n", "1000-2000 One(last)"},
    {"SonicDvdWithoutBlankLinesAndLeadingBlanks", OpenSonicDvdReader,
     "0001  00:00:01:00  00:00:02:00  One\r\nmore\r\n0002  00:00:03:00  00:00:04:10    Two\r\n",
     "1000-2000 One|more; 3000-4100   Two(last)"},
    {"TurboTitlerAnyField", OpenTurboTitlerReader,
     "0:00:01.00,0:00:02.50,XYZ One|Two\n12:00:00.00,12:00:01.00,NTP \n",
     "1000-2500 One|Two; 43200000-43201000 (last)"},
    {"ViplayMillisecondsAndHundredths", OpenViplayReader,
     "{* VIPLAY SUBTITLE FILE *}\n00:00:01,005-00:00:02,50=A|B\n", "1005-2500 A|B(last)"},
    {"JacoSubHeadersAndBothBreaks", OpenJacoSubReader,
     "#T100\n# comment\n#D1\n0:00:01.00 0:00:02.00 {NTP} One/nTwo\\nThree\n"
     "0:00:03.00 0:00:04.00 Plain\n",
     "1000-2000 One|Two|Three; 3000-4000 Plain(last)"},
    // The end of the first cue lies past 256 seconds, so it has no clearing
    // line; the second cue's times restart in the next span.
    {"SubSonicTimesAsWritten", OpenSubSonicReader,
     "1 254.00 \\ ~:\\Over\r\n1 4.00 \\ ~:\\Late\r\n1 8.00\r\n1 10.00 \\ ~:\\Open\r\n"
     "1 20.00 \\ ~:\\Next\r\n",
     "254000-254000 Over; 4000-8000 Late; 10000-20000 Open; 20000-20000 Next(last)"},
    {"MacSubFrameTextsAndAMissingEnd", OpenMacSubReader, "/0375\nOne\n\nTwo\n/750\n/800\nCut\n",
     "f375'0375'=15000-f750'750'=30000 One||Two; f800'800'=32000-f800'800'=32000 Cut(last)"},
    {"PjsWithoutTheClosingQuote", OpenPjsReader, "  375,   750, \"One|Two\"\n900,1000, \"Open\n",
     "f375'375'=15000-f750'750'=30000 One|Two; f900'900'=36000-f1000'1000'=40000 Open(last)"},
    {"MPlayerSkipsOtherLines", OpenMPlayerReader, "junk\n125,200,0,One|Two\n99999999999,1,0,x\n",
     "f125'125'=5000-f200'200'=8000 One|Two(last)"},
    {"MicroDvdFramesAsWritten", OpenMicroDvdReader, "{29}{040}One|Two\n{$29}{50}x\n",
     "f29'29'=1160-f40'040'=1600 One|Two; f41'$29'=1640-f50'50'=2000 x(last)"},
};

class PlainReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(PlainReaderTest, ReadsTheCues) { EXPECT_EQ(ReadAll(GetParam()), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Formats, PlainReaderTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReaderCase>& row) {
                           return std::string(row.param.name);
                         });

// Each probe claims its own format's start and none of the others'.
TEST(PlainReaderProbeTest, EachClaimsOnlyItsOwn) {
  struct Probe {
    const char* name;
    int (*score)(std::string_view);
    const char* start;
  };
  const Probe probes[] = {
      {"dvdsubtitle", DvdSubtitleProbeScore, "{HEAD\r\nDISCID=\r\n}\r\n{T 00:00:05:00\r\n"},
      {"sonicdvd", SonicDvdProbeScore, "0001  00:00:05:00  00:00:08:00  Hello\r\n"},
      {"tts", TurboTitlerProbeScore, "0:00:05.00,0:00:08.00,NTP Hello|world\r\n"},
      {"vsf", ViplayProbeScore, "{* VIPLAY SUBTITLE FILE *}\r\n00:00:05,000-00:00:08,000=Hi\r\n"},
      {"jss", JacoSubProbeScore, "#T100\r\n\r\n#D\r\n0:00:05.00 0:00:08.00 {NTP} Hello\r\n"},
      {"subsonic", SubSonicProbeScore, "1 5.00 \\ ~:\\Hello\r\n1 8.00\r\n"},
      {"macsub", MacSubProbeScore, "/375\r\nHello\r\n/750\r\n"},
      {"pjs", PjsProbeScore, "    375,    750, \"Hello|World\"\r\n"},
      {"mplayer", MPlayerProbeScore, "125,200,0,Hello|world\r\n"},
  };
  for (const Probe& format : probes) {
    for (const Probe& other : probes) {
      const int score = format.score(other.start);
      if (&format == &other) {
        EXPECT_GE(score, 90) << format.name;
      } else {
        EXPECT_EQ(score, 0) << format.name << " on " << other.name;
      }
    }
  }
}

}  // namespace
