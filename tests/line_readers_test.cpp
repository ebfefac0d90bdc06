#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_run.h"
#include "support/temp_folder.h"

// Real-world forms of SAMI, MPL2, TMPlayer, DKS, PowerDivx and SubViewer 2,
// and Rivlet's SubViewer 1.0 and RealTime, each in a file whose extension
// names another format, read into SubRip.

namespace {

struct RealWorldFile {
  const char* name;
  const char* bytes;
  // Extra options before the input; --legacy keeps the markup as text.
  std::vector<std::string> options;
  // The SubRip written, its CR LF as LF.
  const char* expected;
};

const RealWorldFile kFiles[] = {
    // Tags in any case, attributes quoted or not, text over two lines, a
    // blank SYNC ending a cue, entities; the last cue has no end.
    {"sami.txt",
     "<SAMI>\r\n<BODY>\r\n<sync start=1000><p class=ENCC>Hello<br>\r\n  <i>wide</i>   world\r\n"
     "<SYNC Start=\"2500\"><P Class=ENCC>&nbsp;\r\n"
     "<SYNC START=3000><P>Tom &amp; <font color=\"#ff0000\">Jerry</font> <blink>x</blink>\r\n"
     "<SYNC START=4000><P>Last\r\n</BODY>\r\n</SAMI>\r\n",
     {"--clean"},
     "1\n00:00:01,000 --> 00:00:02,500\nHello\n<i>wide</i> world\n\n"
     "2\n00:00:03,000 --> 00:00:04,000\nTom & <font color=\"#FF0000\">Jerry</font> x\n\n"
     "3\n00:00:04,000 --> 00:00:07,000\nLast\n\n"},
    // Under --legacy the tags stay text.
    {"sami.sub",
     "<sami><body><sync start=1000><p><i>a</i> <blink>b</blink><sync start=2000><p>&nbsp;</body>",
     {"--legacy"},
     "1\n00:00:01,000 --> 00:00:02,000\n<i>a</i> <blink>b</blink>\n\n"},
    // "/" makes a line italic; an empty end is the next start.
    {"mpl2.srt", "[10][25]/Italic|plain\n[30][]Open end\n[50][60]Last\n", {"--clean"},
     "1\n00:00:01,000 --> 00:00:02,500\n<i>Italic</i>\nplain\n\n"
     "2\n00:00:03,000 --> 00:00:05,000\nOpen end\n\n"
     "3\n00:00:05,000 --> 00:00:06,000\nLast\n\n"},
    // Starts only: each cue ends where the next starts, the last 3 s after its start.
    {"tmplayer.sub", "00:00:01:First|line\n0:00:04=Second\n00:00:09:Third\n", {},
     "1\n00:00:01,000 --> 00:00:04,000\nFirst\nline\n\n"
     "2\n00:00:04,000 --> 00:00:09,000\nSecond\n\n"
     "3\n00:00:09,000 --> 00:00:12,000\nThird\n\n"},
    {"dks.sub", "[00:00:01]One[br]Two\n[00:00:03]\n[00:00:05]Three\n", {},
     "1\n00:00:01,000 --> 00:00:03,000\nOne\nTwo\n\n"
     "2\n00:00:05,000 --> 00:00:08,000\nThree\n\n"},
    {"powerdivx.srt", "{00:00:01}{}One|Two\n{00:00:05}{00:00:06}Three\n", {},
     "1\n00:00:01,000 --> 00:00:05,000\nOne\nTwo\n\n"
     "2\n00:00:05,000 --> 00:00:06,000\nThree\n\n"},
    {"subviewer2.txt",
     "[INFORMATION]\r\n[TITLE]Film\r\n[END INFORMATION]\r\n[SUBTITLE]\r\n"
     "[COLF]&HFFFFFF,[STYLE]bd,[SIZE]18,[FONT]Arial\r\n"
     "00:00:01.50,00:00:03.00\r\nOne[br]Two\r\n\r\n00:00:04.00,00:00:05.25\r\nThree\r\n",
     {},
     "1\n00:00:01,500 --> 00:00:03,000\nOne\nTwo\n\n"
     "2\n00:00:04,000 --> 00:00:05,250\nThree\n\n"},
    // As Rivlet writes them.
    {"subviewer1.txt",
     "[TITLE]\r\n\r\n[BEGIN]\r\n******** START SCRIPT ********\r\n"
     "[00:00:01]\r\nOne|Two\r\n[00:00:03]\r\n\r\n[end]\r\n******** END SCRIPT ********\r\n",
     {},
     "1\n00:00:01,000 --> 00:00:03,000\nOne\nTwo\n\n"},
    {"realtime.sub",
     "<Window\r\n  Width    = \"640\"\r\n>\r\n\r\n"
     "<Time begin=\"0:00:01.50\" end=\"0:00:03.00\" /><clear/> One<br>Two\r\n",
     {},
     "1\n00:00:01,500 --> 00:00:03,000\nOne\nTwo\n\n"},
};

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

class LineReadersTest : public ::testing::TestWithParam<RealWorldFile> {
 protected:
  TempFolder folder_;
};

TEST_P(LineReadersTest, ReadsTheFileByItsContent) {
  const RealWorldFile& file = GetParam();
  WriteFileBytes(folder_.File(file.name), file.bytes);
  std::vector<std::string> arguments = {"-f", "srt", "-o", "out.srt"};
  arguments.insert(arguments.end(), file.options.begin(), file.options.end());
  arguments.push_back(file.name);
  const ProgramRun run = RunRivletWithArguments(folder_.Path(), arguments);
  ASSERT_EQ(run.exit_code, 0) << Shown(arguments) << run.errors;
  EXPECT_EQ(WithoutCarriageReturns(ReadFileBytes(folder_.File("out.srt"))), file.expected);
}

INSTANTIATE_TEST_SUITE_P(RealWorldForms, LineReadersTest, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<RealWorldFile>& file) {
                           std::string name = file.param.name;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

}  // namespace
