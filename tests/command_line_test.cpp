#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch.h"
#include "formats/formats.h"
#include "library/option_values.h"
#include "support/program_run.h"

namespace {

CommandLine Parse(const std::vector<std::string_view>& arguments) {
  return ParseCommandLine(arguments);
}

const Format& Entry(std::size_t number) { return *MenuFormats()[number - 1]; }

// The formats that --to-fps is for, with the MicroDVD target where it is built.
std::string FrameNumberFormats() {
  for (const Format* listed : ListedFormats()) {
    const Format& format = *listed;
    if (format.name == "microdvd") return "macsub, pjs, mplayer and microdvd";
  }
  return "macsub, pjs and mplayer";
}

TEST(CommandLine, EverySpellingOfTheOptionsGivesTheSameConversion) {
  const std::vector<std::vector<std::string_view>> spellings = {
      {"-f", "srt", "-r", "25", "-o", "out", "ep01.sub"},
      {"-fsrt", "-r25", "-oout", "ep01.sub"},
      {"--format=srt", "--fps=25", "--output=out", "ep01.sub"},
      {"--format", "srt", "--fps", "25", "--output", "out", "ep01.sub"},
      {"ep01.sub", "-o", "out", "-r", "25", "-f", "srt"},
      {"-f", "8", "-r", "25", "-o", "out", "--", "ep01.sub"},
      {"-f", "ssa", "-r", "30", "-o", "old", "-f", "srt", "-r", "25", "-o", "out", "ep01.sub"},
  };
  for (const auto& arguments : spellings) {
    const CommandLine command_line = Parse(arguments);
    ASSERT_EQ(command_line.request, CommandRequest::kConvert)
        << Shown(arguments) << ": " << command_line.usage_problem;
    EXPECT_EQ(command_line.options.format, Entry(8).name) << Shown(arguments);
    EXPECT_EQ(command_line.frame_rate_text, "25") << Shown(arguments);
    EXPECT_EQ(command_line.output_base_name, "out") << Shown(arguments);
    EXPECT_FALSE(command_line.output_folder) << Shown(arguments);
    EXPECT_EQ(command_line.input_file_names, std::vector<std::string>{"ep01.sub"})
        << Shown(arguments);
  }
}

TEST(CommandLine, ValuesAreTakenAsTheyStandEvenWhenTheyLookLikeOptions) {
  const CommandLine command_line =
      Parse({"-f", "custom", "--template", "-t.txt", "--newline=", "--time-structure=h:mm:ss.ms",
             "-r", "-5", "-d", "--", "a.sub", "--", "-b.sub", "--fps"});
  ASSERT_EQ(command_line.request, CommandRequest::kConvert) << command_line.usage_problem;
  EXPECT_EQ(command_line.options.template_file, "-t.txt");
  EXPECT_EQ(command_line.options.newline, "");
  EXPECT_EQ(command_line.options.time_structure, "h:mm:ss.ms");
  // The sign is the frame rate's business, not the parser's.
  EXPECT_EQ(command_line.frame_rate_text, "-5");
  EXPECT_EQ(command_line.output_folder, "--");
  EXPECT_EQ(command_line.input_file_names,
            (std::vector<std::string>{"a.sub", "-b.sub", "--fps"}));
}

TEST(CommandLine, EveryMenuEntryHasItsNameAndNumber) {
  const auto formats = MenuFormats();
  for (std::size_t number = 1; number <= formats.size(); ++number) {
    const Format& format = *formats[number - 1];
    const std::string number_text = std::to_string(number);
    for (std::string_view chosen : {format.name, std::string_view(number_text)}) {
      std::vector<std::string_view> arguments = {"-f", chosen, "-r", "25", "in.sub"};
      if (format.needs_template) arguments.insert(arguments.end(), {"--template", "t.txt"});
      const CommandLine command_line = Parse(arguments);
      ASSERT_EQ(command_line.request, CommandRequest::kConvert) << command_line.usage_problem;
      EXPECT_EQ(command_line.options.format, format.name) << chosen;
    }
  }
  EXPECT_EQ(Parse({"-f", "08", "-r", "25", "in.sub"}).options.format, Entry(8).name);
  EXPECT_EQ(Parse({"-f", "SRT", "in.sub"}).options.format, Entry(8).name);
  EXPECT_EQ(Parse({"-f", "SubViewer2", "in.sub"}).options.format, Entry(11).name);
}

TEST(CommandLine, NamesAreShortStableLowerCaseAndUnique) {
  const auto formats = MenuFormats();
  for (std::size_t i = 0; i < formats.size(); ++i) {
    const std::string_view name = formats[i]->name;
    EXPECT_FALSE(name.empty()) << formats[i]->label;
    EXPECT_LE(name.size(), 11u) << name;
    for (const char c : name) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << name;
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(name, formats[j]->name);
  }
  EXPECT_EQ(Entry(8).name, "srt");
  EXPECT_EQ(Entry(11).name, "subviewer2");
  EXPECT_EQ(Entry(18).name, "mpl2");
  EXPECT_EQ(Entry(21).name, "iauthor");
  EXPECT_EQ(Entry(22).name, "custom");
}

TEST(CommandLine, OnlyTheFormatsThatRenderTimesNeedTheFrameRate) {
  for (const Format* listed : ListedFormats()) {
    const Format& format = *listed;
    if (format.needs_template) continue;
    CommandLine command_line = Parse({"-f", format.name, "in.sub"});
    ASSERT_EQ(command_line.request, CommandRequest::kConvert) << command_line.usage_problem;
    const bool copies_frames =
        format.name == "macsub" || format.name == "pjs" || format.name == "mplayer";
    EXPECT_EQ(NeedsFrameRate(format, command_line.options), !copies_frames) << format.name;
    // Moved or re-rated frames go through their times, even by nothing.
    if (copies_frames) {
      for (const std::vector<std::string_view>& moved :
           {std::vector<std::string_view>{"--shift", "1"}, {"--shift", "0"}, {"--to-fps", "25"}}) {
        std::vector<std::string_view> arguments = {"-f", format.name, "in.sub"};
        arguments.insert(arguments.end(), moved.begin(), moved.end());
        EXPECT_TRUE(NeedsFrameRate(format, Parse(arguments).options)) << Shown(arguments);
      }
    }
  }
  const Format& custom = Entry(22);
  EXPECT_FALSE(
      NeedsFrameRate(custom, Parse({"-f", "custom", "--template", "t.txt", "in.sub"}).options));
  EXPECT_TRUE(NeedsFrameRate(
      custom,
      Parse({"-f", "custom", "--template", "t.txt", "--time-structure", "x", "in.sub"}).options));
}

TEST(CommandLine, ShiftIsSecondsOrAClockTimeInMilliseconds) {
  struct Case {
    std::string_view text;
    std::optional<std::int64_t> milliseconds;
  };
  // Seconds are rounded to whole milliseconds, halves away from zero: 0.0004 gives 0, 0.0005 gives
  // 1 and -0.0005 gives -1. A clock time is summed up, so 01:02:03 is 3600 + 120 + 3 seconds, or
  // 3723000. Hours may have one digit or three, but minutes and seconds need two digits and must
  // stay below 60. A bare point may end plain seconds, as in 3., but not a clock time. Refused
  // text gives nullopt, which keeps it apart from a shift of 0.
  const std::vector<Case> cases = {
      {"2", 2000},          {"-1.5", -1500},          {"+0.25", 250},
      {".5", 500},          {"3.", 3000},             {"0.0004", 0},
      {"0.0005", 1},        {"-0.0005", -1},          {"01:02:03", 3723000},
      {"-00:00:01.5", -1500}, {"1:00:00.123", 3600123}, {"123:59:59.999", 446399999},
      {"", std::nullopt},   {"-", std::nullopt},      {".", std::nullopt},
      {"1.5s", std::nullopt}, {"1,5", std::nullopt},  {"--1", std::nullopt},
      {"1e3", std::nullopt}, {"00:60:00", std::nullopt}, {"00:00:60", std::nullopt},
      {"00:1:00", std::nullopt}, {"1:00", std::nullopt}, {"00:00:01.", std::nullopt},
      {"1234567890", std::nullopt}, {" 1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseShift(c.text), c.milliseconds) << c.text;
}

TEST(CommandLine, CleanTranslatesStylesAndDetectsTheEncodingUnlessTheOptionsSayOtherwise) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::optional<rivlet::Styles> styles;
    std::optional<std::string> from_encoding;
  };
  const std::vector<Case> cases = {
      {{"-f", "srt", "--legacy", "in.sub"}, std::nullopt, std::nullopt},
      {{"-f", "srt", "--clean", "in.sub"}, rivlet::Styles::translate, "auto"},
      {{"-f", "srt", "--styles=strip", "--clean", "in.sub"}, rivlet::Styles::strip, "auto"},
      {{"-f", "srt", "--clean", "--from-encoding", "cp1250", "in.sub"},
       rivlet::Styles::translate, "cp1250"},
      {{"-f", "srt", "--styles", "translate", "--from-encoding=AUTO", "in.sub"},
       rivlet::Styles::translate, "auto"},
      // The formats only batch mode offers are clean.
      {{"-f", "vtt", "in.sub"}, rivlet::Styles::translate, "auto"},
  };
  for (const Case& c : cases) {
    const CommandLine command_line = Parse(c.arguments);
    ASSERT_EQ(command_line.request, CommandRequest::kConvert)
        << Shown(c.arguments) << ": " << command_line.usage_problem;
    EXPECT_EQ(command_line.options.styles, c.styles) << Shown(c.arguments);
    EXPECT_EQ(command_line.options.from_encoding, c.from_encoding) << Shown(c.arguments);
  }
}

TEST(CommandLine, UsageProblemsAreNamed) {
  struct Case {
    std::vector<std::string_view> arguments;
    // An owned string, because the --to-fps message is put together at run time from
    // FrameNumberFormats().
    std::string problem;
  };
  // Long names cannot be shortened, and an unknown one is reported without its value. Short
  // options are read letter by letter, so -xh fails at x before h is reached. An unknown option is
  // named even where the input is missing as well. Menu numbers run from 1 to 22, hence 0 and 23
  // are unknown. An empty --newline still counts as given, so srt refuses it.
  const std::vector<Case> cases = {
      {{"--bogus", "in.sub"}, "unknown option '--bogus'"},
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"--form", "srt"}, "unknown option '--form'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-xh"}, "unknown option '-x'"},
      {{"-f"}, "option '-f' needs a value"},
      {{"in.sub", "--format"}, "option '--format' needs a value"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"-f", "nope", "in.sub"}, "unknown format 'nope' (--list-formats shows them)"},
      {{"-f", "0", "in.sub"}, "unknown format '0' (--list-formats shows them)"},
      {{"-f", "23", "in.sub"}, "unknown format '23' (--list-formats shows them)"},
      {{"-f", "", "in.sub"}, "unknown format '' (--list-formats shows them)"},
      {{"-r", "25", "in.sub"}, "no output format chosen (-f NAME; --list-formats shows them)"},
      {{"-f", "srt", "-r", "25"}, "no input file given"},
      {{"-f", "srt", "-r", "25", "--"}, "no input file given"},
      {{"-f", "srt", "--styles", "bold", "in.sub"},
       "--styles takes keep, strip or translate, not 'bold'"},
      {{"-f", "srt", "--shift", "1:30", "in.sub"},
       "--shift takes seconds (-1.5) or [-]hh:mm:ss[.mmm], not '1:30'"},
      {{"-f", "srt", "--from-encoding", "no-such-code", "in.sub"},
       "unknown encoding 'no-such-code' (--from-encoding)"},
      {{"-f", "srt", "--to-encoding=", "in.sub"}, "unknown encoding '' (--to-encoding)"},
      {{"-f", "macsub", "--to-fps", "0", "in.sub"}, "--to-fps takes a positive frame rate, not '0'"},
      {{"-f", "srt", "--to-fps", "25", "in.sub"},
       "--to-fps is for the formats that write frame numbers (" + FrameNumberFormats() +
           "), not srt"},
      {{"-f", "srt", "-", "a.sub", "-"}, "standard input (-) can be read only once"},
      {{"-f", "srt", "-d", "out", "-"},
       "standard input (-) has no name to write into the -d folder; use -o"},
      {{"-f", "custom", "-r", "25", "in.sub"}, "the custom format needs --template FILE"},
      {{"-f", "srt", "-r", "25", "--newline", "", "in.sub"},
       "--template, --time-structure and --newline are for the custom format only"},
      {{"-f", "srt", "-r", "25", "--template=t.txt", "in.sub"},
       "--template, --time-structure and --newline are for the custom format only"},
      {{"-f", "srt", "-r", "25", "-o", "x", "-d", "out", "in.sub"},
       "-o and -d cannot be used together"},
      {{"-f", "srt", "-r", "25", "-o", "x", "a.sub", "b.sub"},
       "-o names the output of one input; use -d for several"},
  };
  for (const Case& c : cases) {
    const CommandLine command_line = Parse(c.arguments);
    EXPECT_EQ(command_line.request, CommandRequest::kUsageError) << Shown(c.arguments);
    EXPECT_EQ(command_line.usage_problem, c.problem) << Shown(c.arguments);
  }
}

TEST(CommandLine, InformationRequestsTakeEffectWhereTheyStand) {
  struct Case {
    std::vector<std::string_view> arguments;
    CommandRequest request;
  };
  // Arguments are read from left to right, and the first information request or unknown option
  // decides. The unknown format nope does not stop a later --version, and the -f without a value
  // after --list-formats is never reached. Behind --, --help is an input name, which leaves the
  // list without a format.
  const std::vector<Case> cases = {
      {{"-h"}, CommandRequest::kShowHelp},
      {{"--help", "--bogus"}, CommandRequest::kShowHelp},
      {{"-f", "nope", "--version"}, CommandRequest::kShowVersion},
      {{"-V"}, CommandRequest::kShowVersion},
      {{"-Vh"}, CommandRequest::kShowVersion},
      {{"in.sub", "--list-formats", "-f"}, CommandRequest::kListFormats},
      {{"--bogus", "--help"}, CommandRequest::kUsageError},
      {{"--", "--help"}, CommandRequest::kUsageError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.arguments).request, c.request) << Shown(c.arguments);
  }
}

TEST(CommandLine, OutputBaseNameDropsTheLastExtensionOnly) {
  struct Case {
    std::vector<std::string_view> options;
    std::string_view input;
    std::string base;
  };
  // A dot counts as the start of an extension only inside the file name and not as its first
  // character: dir.v2/ep01 and .hidden stay whole, while dir/.hidden.sub loses .sub. With -d the
  // input's own folder is dropped and no second slash is added after out/. A name given by -o is
  // kept as it is, extension included.
  const std::vector<Case> cases = {
      {{}, "ep01.sub", "ep01"},
      {{}, "season 1/ep01.sub", "season 1/ep01"},
      {{}, "/films/a.b.sub", "/films/a.b"},
      {{}, "dir.v2/ep01", "dir.v2/ep01"},
      {{}, "noextension", "noextension"},
      {{}, ".hidden", ".hidden"},
      {{}, "dir/.hidden.sub", "dir/.hidden"},
      {{}, "trailing.", "trailing"},
      {{"-d", "out"}, "season 1/ep01.sub", "out/ep01"},
      {{"-d", "out/"}, "ep01.sub", "out/ep01"},
      {{"-d", "/"}, "a/ep01.sub", "/ep01"},
      {{"-o", "My Film.txt"}, "dir/ep01.sub", "My Film.txt"},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> arguments = c.options;
    arguments.insert(arguments.end(), {"-f", "macsub", c.input});
    const CommandLine command_line = Parse(arguments);
    ASSERT_EQ(command_line.request, CommandRequest::kConvert) << command_line.usage_problem;
    EXPECT_EQ(OutputBaseNameFor(c.input, command_line), c.base) << Shown(arguments);
  }
}

}  // namespace
