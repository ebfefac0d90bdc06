#include <gtest/gtest.h>
#include <rivlet/rivlet.h>

#include <string>

#include "support/writer_output.h"

namespace {

constexpr std::string_view kSami = "Sami (*.SMI)";

const std::string kHeader =
    "<SAMI>\r\n<HEAD>\r\n   <STYLE TYPE=\"Text/css\">\r\n   <!--\r\n"
    "      P {margin-left: 29pt; margin-right: 29pt; font-size: 14pt;\r\n"
    "      text-align: center; font-family: tahoma, arial, sans-serif;\r\n"
    "      font-weight: bold; color: white; background-color: black;}\r\n"
    "      .SUBTTL {Name: 'Subtitles'; Lang: en-US; SAMIType: CC;}\r\n"
    "   -->\r\n   </STYLE>\r\n</HEAD>\r\n<BODY>\r\n";
const std::string kFooter = "</BODY>\r\n</SAMI>";

}  // namespace

TEST(Sami, GoldenFile) {
  EXPECT_EQ(ConvertWith(kSami, GoldenFile("sami/example.sub"), 25.0),
            GoldenFile("sami/example.Smi"));
}

TEST(Sami, TimesFollowTheTypedFrameRate) {
  EXPECT_EQ(ConvertWith(kSami, "{375}{750}Hi", 23.976),
            kHeader +
                "   <SYNC START=15640>\r\n      <P>Hi\r\n"
                "   <SYNC START=31281>\r\n      <P>&nbsp;\r\n" +
                kFooter);
  EXPECT_EQ(ConvertWith(kSami, "{1798}{8991}Hi", 29.97),
            kHeader +
                "   <SYNC START=59993>\r\n      <P>Hi\r\n"
                "   <SYNC START=300000>\r\n      <P>&nbsp;\r\n" +
                kFooter);
}

TEST(Sami, EdgeCases) {
  struct Case {
    const char* name;
    std::string_view input;
    std::string body;
  };
  const Case cases[] = {
      {"one frame is 40 ms at 25", "{1}{2}Hi",
       "   <SYNC START=40>\r\n      <P>Hi\r\n   <SYNC START=80>\r\n      <P>&nbsp;\r\n"},
      {"empty text", "{0}{0}",
       "   <SYNC START=0>\r\n      <P>\r\n   <SYNC START=0>\r\n      <P>&nbsp;\r\n"},
      {"only the first bar", "{0}{0}a|b|c",
       "   <SYNC START=0>\r\n      <P>a<br>b|c\r\n   <SYNC START=0>\r\n      <P>&nbsp;\r\n"},
      {"bar at the end", "{0}{0}a|",
       "   <SYNC START=0>\r\n      <P>a<br>\r\n   <SYNC START=0>\r\n      <P>&nbsp;\r\n"},
      {"last line empty", "{25}{50}Hi\r\n\r\n",
       "   <SYNC START=1000>\r\n      <P>Hi\r\n   <SYNC START=2000>\r\n      <P>&nbsp;\r\n"
       "   <SYNC START=0>\r\n      <P>\r\n   <SYNC START=0>\r\n      <P>&nbsp;\r\n"},
      {"unreadable and negative frames", "{x}{-5}Hi",
       "   <SYNC START=0>\r\n      <P>Hi\r\n   <SYNC START=0>\r\n      <P>&nbsp;\r\n"},
      {"frames past the 32-bit product", "{53687092}{2147483647}Hi",
       "   <SYNC START=2147483680>\r\n      <P>Hi\r\n"
       "   <SYNC START=85899345880>\r\n      <P>&nbsp;\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertWith(kSami, c.input), kHeader + c.body + kFooter) << c.name;
  }
}

// A time before zero is read as zero, and its text stays a cue of its own.
TEST(Sami, ANegativeStartIsReadAsZeroAndStaysACueOfItsOwn) {
  rivlet::Options options;
  options.format = "srt";
  std::string written;
  rivlet::convert(rivlet::Input::text("<SAMI>\r\n<BODY>\r\n<SYNC Start=0><P>zero\r\n"
                                      "<SYNC Start=-5><P>neg\r\n<SYNC Start=1000><P>&nbsp;\r\n"
                                      "</BODY>\r\n</SAMI>\r\n"),
                  rivlet::Output::text(written), options);
  EXPECT_EQ(written,
            "1\r\n00:00:00,000 --> 00:00:00,000\r\nzero\r\n\r\n"
            "2\r\n00:00:00,000 --> 00:00:01,000\r\nneg\r\n\r\n");
}
