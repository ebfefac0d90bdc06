// The public API as a caller uses it: readers, writers, whole conversions and
// the one exception, through <rivlet/rivlet.h> alone.
#include <rivlet/rivlet.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

constexpr std::string_view kSubRip =
    "1\r\n00:00:01,000 --> 00:00:03,500\r\n<i>Good morning,</i> captain!\r\n\r\n"
    "2\r\n00:00:04,250 --> 00:00:06,000\r\nWhere is\r\n<b>my cup</b>?\r\n";

std::vector<rivlet::Cue> ReadAll(rivlet::Reader reader) {
  std::vector<rivlet::Cue> cues;
  for (const rivlet::Cue& cue : reader) cues.push_back(cue);
  return cues;
}

rivlet::Cue PlainCue(std::int64_t start_ms, std::int64_t end_ms, std::vector<std::string> lines) {
  rivlet::Cue cue;
  cue.start_ms = start_ms;
  cue.end_ms = end_ms;
  cue.lines = std::move(lines);
  return cue;
}

rivlet::Options WritingAs(std::string format) {
  rivlet::Options options;
  options.format = std::move(format);
  return options;
}

// Runs action, which must throw rivlet::Error, and gives it.
template <typename Action>
rivlet::Error ErrorOf(Action&& action) {
  try {
    action();
  } catch (const rivlet::Error& error) {
    return error;
  }
  ADD_FAILURE() << "no rivlet::Error";
  return rivlet::Error(rivlet::ErrorCode::refused, "none");
}

TEST(LibraryReader, ReadsAPathAStreamAndAStringAlikeAndTellsTheFormat) {
  TempFolder folder;
  const std::string path = folder.File("in put.txt");
  WriteFileBytes(path, kSubRip);
  std::istringstream stream{std::string(kSubRip)};
  const std::vector<rivlet::Cue> expected = {
      PlainCue(1000, 3500, {"<i>Good morning,</i> captain!"}),
      PlainCue(4250, 6000, {"Where is", "<b>my cup</b>?"})};
  // Under legacy the markup stays text.
  rivlet::Options markup_as_text;
  markup_as_text.legacy = true;
  for (const rivlet::Input& input : {rivlet::Input::file(path), rivlet::Input::stream(stream),
                                     rivlet::Input::text(std::string(kSubRip))}) {
    rivlet::Reader reader(input, markup_as_text);
    EXPECT_EQ(reader.format().name, "srt") << input.name();
    EXPECT_EQ(ReadAll(std::move(reader)), expected) << input.name();
  }
}

TEST(LibraryReader, TranslatedMarkupBecomesStyleSpans) {
  rivlet::Options options;
  options.styles = rivlet::Styles::translate;
  const std::vector<rivlet::Cue> cues =
      ReadAll(rivlet::Reader(rivlet::Input::text(std::string(kSubRip)), options));
  ASSERT_EQ(cues.size(), 2u);
  EXPECT_EQ(cues[0].lines, std::vector<std::string>{"Good morning, captain!"});
  const rivlet::StyleSpan italic{rivlet::StyleSpan::Kind::italic, 0, 13, 0, ""};
  EXPECT_EQ(cues[0].styles, std::vector<std::vector<rivlet::StyleSpan>>{{italic}});
  EXPECT_EQ(cues[1].lines, (std::vector<std::string>{"Where is", "my cup?"}));
  const rivlet::StyleSpan bold{rivlet::StyleSpan::Kind::bold, 0, 6, 0, ""};
  EXPECT_EQ(cues[1].styles, (std::vector<std::vector<rivlet::StyleSpan>>{{}, {bold}}));
}

TEST(LibraryReader, FramesAreTimedAtTheRateGivenOrDeclared) {
  struct Case {
    std::string text;
    std::optional<double> fps;
    std::vector<rivlet::Cue> cues;
  };
  const std::vector<Case> cases = {
      {"{25}{50}Hello|World\r\n{75}{100}Again\r\n", 25.0,
       {PlainCue(1000, 2000, {"Hello", "World"}), PlainCue(3000, 4000, {"Again"})}},
      // The rate line is no cue; -r wins over it.
      {"{1}{1}23.976\r\n{24}{48}Hi\r\n", std::nullopt, {PlainCue(1001, 2002, {"Hi"})}},
      {"{1}{1}23.976\r\n{25}{50}Hi\r\n", 25.0, {PlainCue(1000, 2000, {"Hi"})}},
  };
  for (const Case& c : cases) {
    rivlet::Options options;
    options.fps = c.fps;
    rivlet::Reader reader(rivlet::Input::text(c.text), options);
    EXPECT_EQ(reader.format().name, "microdvd") << c.text;
    EXPECT_EQ(ReadAll(std::move(reader)), c.cues) << c.text;
  }
  const rivlet::Error no_rate = ErrorOf([] { ReadAll(rivlet::Reader(rivlet::Input::text("{1}{2}a\n"))); });
  EXPECT_EQ(no_rate.code(), rivlet::ErrorCode::refused);
  EXPECT_EQ(no_rate.file(), "text");
}

TEST(LibraryReader, HandsItsWarningsToTheCaller) {
  rivlet::Options options;
  options.fps = 25;
  std::vector<std::string> warnings;
  options.on_warning = [&warnings](std::string_view message) { warnings.emplace_back(message); };
  const std::string input = "{1}{2}" + std::string(70000, 'a') + "\n{3}{4}b\n";
  const std::vector<rivlet::Cue> cues = ReadAll(rivlet::Reader(rivlet::Input::text(input), options));
  ASSERT_EQ(cues.size(), 2u);
  // The line, frames and all, is kept up to 64 KiB.
  EXPECT_EQ(cues[0].lines[0].size(), 64u * 1024 - 6);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("line 1: ")) << warnings[0];
}

TEST(LibraryReader, ANamedFormatIsReadWhateverTheContentSays) {
  // MPL2 at first sight; as MicroDVD, its lines are not cue lines.
  const std::string mpl2 = "[10][25]First\n[30][40]Second\n";
  EXPECT_EQ(ReadAll(rivlet::Reader(rivlet::Input::text(mpl2))),
            (std::vector<rivlet::Cue>{PlainCue(1000, 2500, {"First"}),
                                      PlainCue(3000, 4000, {"Second"})}));
  rivlet::Options as_microdvd;
  as_microdvd.from = "microdvd";
  as_microdvd.fps = 25;
  const rivlet::Error error =
      ErrorOf([&] { ReadAll(rivlet::Reader(rivlet::Input::text(mpl2), as_microdvd)); });
  EXPECT_EQ(error.code(), rivlet::ErrorCode::refused);
  EXPECT_STREQ(error.what(), "text: not a MicroDVD file");
}

// As in a conversion: a named reader that finds no cue refuses the input at
// its end; a detected one that finds none warns; an empty input does neither.
TEST(LibraryReader, TellsOfAnInputOfNoCueAtItsEnd) {
  rivlet::Options as_ass;
  as_ass.from = "ass";
  const std::string sami = "<SAMI><BODY><SYNC Start=100><P>x</BODY></SAMI>\n";
  const rivlet::Error error =
      ErrorOf([&] { ReadAll(rivlet::Reader(rivlet::Input::text(sami), as_ass)); });
  EXPECT_EQ(error.code(), rivlet::ErrorCode::refused);
  EXPECT_STREQ(error.what(), "text: no cue read as Advanced SubStation Alpha (--from ass)");
  for (const std::string& input : {std::string("WEBVTT\n\n"), std::string("\r\n")}) {
    rivlet::Options options;
    std::vector<std::string> warnings;
    options.on_warning = [&warnings](std::string_view message) { warnings.emplace_back(message); };
    EXPECT_TRUE(ReadAll(rivlet::Reader(rivlet::Input::text(input), options)).empty());
    EXPECT_EQ(warnings, input.starts_with("WEBVTT") ? std::vector<std::string>{"holds no cue"}
                                                    : std::vector<std::string>{})
        << input;
  }
}

TEST(LibraryWriter, WritesTheSameBytesToAStringAStreamAndAFile) {
  const std::vector<rivlet::Cue> cues = {PlainCue(1000, 2500, {"One", "line two"}),
                                         PlainCue(61001, 62000, {"Three"})};
  const rivlet::Writer writer(WritingAs("srt"));
  std::string text = "left over";
  writer.write(cues, rivlet::Output::text(text));
  EXPECT_EQ(text,
            "1\r\n00:00:01,000 --> 00:00:02,500\r\nOne\r\nline two\r\n\r\n"
            "2\r\n00:01:01,001 --> 00:01:02,000\r\nThree\r\n\r\n");
  std::ostringstream stream;
  writer.write(cues, rivlet::Output::stream(stream));
  EXPECT_EQ(stream.str(), text);
  TempFolder folder;
  writer.write(cues, rivlet::Output::file(folder.File("out.srt")));
  EXPECT_EQ(ReadFileBytes(folder.File("out.srt")), text);
}

TEST(LibraryWriter, AFailedWriteLeavesNoFileAndAnEarlierOneAsItWas) {
  rivlet::Options options = WritingAs("srt");
  options.to_encoding = "ASCII";
  const rivlet::Writer writer(options);
  const std::vector<rivlet::Cue> cues = {PlainCue(0, 1000, {"fine"}),
                                         PlainCue(1000, 2000, {"caf\xC3\xA9"})};
  TempFolder folder;
  const std::string path = folder.File("out.srt");
  const rivlet::Error error = ErrorOf([&] { writer.write(cues, rivlet::Output::file(path)); });
  EXPECT_EQ(error.code(), rivlet::ErrorCode::refused);
  EXPECT_EQ(error.file(), path);
  EXPECT_EQ(error.line(), 7u);
  EXPECT_EQ(FileNames(folder.Path()), std::set<std::string>{});
  WriteFileBytes(path, "earlier");
  ErrorOf([&] { writer.write(cues, rivlet::Output::file(path)); });
  EXPECT_EQ(ReadFileBytes(path), "earlier");
  EXPECT_EQ(FileNames(folder.Path()), std::set<std::string>{"out.srt"});
  std::string text = "earlier";
  ErrorOf([&] { writer.write(cues, rivlet::Output::text(text)); });
  EXPECT_EQ(text, "earlier");
}

TEST(LibraryWriter, FramesOfMillisecondCuesNeedARate) {
  const std::vector<rivlet::Cue> cues = {PlainCue(1000, 2000, {"a"})};
  const rivlet::Error error = ErrorOf([&] {
    std::string text;
    rivlet::Writer(WritingAs("microdvd")).write(cues, rivlet::Output::text(text));
  });
  EXPECT_EQ(error.code(), rivlet::ErrorCode::usage);
  rivlet::Options options = WritingAs("microdvd");
  options.to_fps = 25;
  std::string text;
  rivlet::Writer(options).write(cues, rivlet::Output::text(text));
  // The rate line tells a reader the rate the frames are at.
  EXPECT_EQ(text, "{1}{1}25\r\n{25}{50}a\r\n");
}

TEST(LibraryRoundTrip, CuesReadEditedAndWrittenComeBackAsEdited) {
  rivlet::Options options = WritingAs("vtt");
  options.styles = rivlet::Styles::translate;
  std::vector<rivlet::Cue> cues =
      ReadAll(rivlet::Reader(rivlet::Input::text(std::string(kSubRip)), options));
  cues[0].start_ms += 250;
  cues[1].lines[0] = "Where, oh where is";
  cues.push_back(PlainCue(7000, 8000, {"Here."}));
  std::string vtt;
  rivlet::Writer(options).write(cues, rivlet::Output::text(vtt));
  rivlet::Reader again(rivlet::Input::text(vtt), options);
  EXPECT_EQ(again.format().name, "vtt");
  EXPECT_EQ(ReadAll(std::move(again)), cues);
}

TEST(LibraryConvert, MakesTheBytesThatBatchModeMakesWithTheSameOptions) {
  struct Case {
    std::string input;
    std::vector<std::pair<std::string, std::string>> options;
  };
  const std::string microdvd =
      "{1}{1}25\r\n{0}{25}{y:i}Hello|World\r\n{30}{60}Second\r\n{70}{90}{c:$0000FF}Red\r\n";
  const std::vector<Case> cases = {
      {microdvd, {{"format", "srt"}}},
      {microdvd, {{"format", "srt"}, {"legacy", ""}}},
      {microdvd, {{"format", "ssa"}, {"clean", ""}}},
      {microdvd, {{"format", "vtt"}, {"shift", "-0.5"}}},
      {microdvd, {{"format", "microdvd"}, {"to-fps", "23.976"}}},
      {microdvd, {{"format", "tmplayer"}, {"fps", "25"}}},
      {std::string(kSubRip), {{"format", "smi"}, {"styles", "strip"}}},
      {std::string(kSubRip), {{"format", "mplayer"}, {"to-fps", "30"}}},
      {"[10][25]Cze\xC5\x9B\xC4\x87\n", {{"format", "srt"}, {"to-encoding", "cp1250"}}},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    WriteFileBytes(folder.File("in.txt"), c.input);
    std::vector<std::string> arguments;
    rivlet::Options options;
    for (const auto& [name, value] : c.options) {
      arguments.push_back("--" + name);
      if (name != "clean" && name != "legacy") arguments.push_back(value);
      rivlet::set_option(options, name, value);
    }
    const std::string output = "batch" + rivlet::find_format(options.format).extension;
    arguments.insert(arguments.end(), {"-o", output, "in.txt"});
    const std::string batch = ConvertedInFolder(folder.Path(), arguments, output);
    std::string converted;
    rivlet::convert(rivlet::Input::file(folder.File("in.txt")), rivlet::Output::text(converted),
                    options);
    EXPECT_EQ(converted, batch) << Shown(arguments);
    EXPECT_FALSE(converted.empty()) << Shown(arguments);
  }
}

TEST(LibraryConvert, AnOpenedInputTellsItsFormatAndIsWrittenAsOftenAsAsked) {
  TempFolder folder;
  WriteFileBytes(folder.File("in.txt"), kSubRip);
  const rivlet::Converter converter(WritingAs("vtt"));
  const rivlet::Conversion conversion = converter.open(rivlet::Input::file(folder.File("in.txt")));
  EXPECT_EQ(conversion.input_format().name, "srt");
  std::string text;
  conversion.write(rivlet::Output::text(text));
  conversion.write(rivlet::Output::file(folder.File("out.vtt")));
  EXPECT_TRUE(text.starts_with("WEBVTT\r\n")) << text;
  EXPECT_EQ(ReadFileBytes(folder.File("out.vtt")), text);
  // Nothing is written where the input cannot be converted.
  const rivlet::Error error = ErrorOf([&] { converter.open(rivlet::Input::text("no cues here")); });
  EXPECT_EQ(error.code(), rivlet::ErrorCode::refused);
  EXPECT_EQ(FileNames(folder.Path()), (std::set<std::string>{"in.txt", "out.vtt"}));
}

TEST(LibraryConvert, TheDefaultOptionsWriteTodaysOutputAndLegacyTheDialoguesBytes) {
  const std::string microdvd = "{25}{50}{y:i}Hello|World|again\r\n";
  rivlet::Options options;
  options.format = "srt";
  options.fps = 23.976;
  std::string converted;
  rivlet::convert(rivlet::Input::text(microdvd), rivlet::Output::text(converted), options);
  EXPECT_EQ(converted,
            "1\r\n00:00:01,043 --> 00:00:02,085\r\n<i>Hello</i>\r\nWorld\r\nagain\r\n\r\n");
  options.legacy = true;
  rivlet::convert(rivlet::Input::text(microdvd), rivlet::Output::text(converted), options);
  EXPECT_EQ(converted,
            "1\r\n00:00:01,040 --> 00:00:02,080\r\n{y:i}Hello\r\nWorld|again\r\n\r\n");
}

TEST(LibraryConvert, HandsTheWarningsThatBatchModePrintsToTheCaller) {
  TempFolder folder;
  const std::string input = folder.File("in.sub");
  WriteFileBytes(input, "{1}{1}25\r\n{30}{60}Late\r\n{0}{25}Early\r\n");
  const std::vector<std::string> arguments = {"-f", "srt", "-r", "23.976", "--clean", "-o", "-",
                                              input};
  const ProgramRun run = RunRivletWithArguments(folder.Path(), arguments);
  rivlet::Options options;
  for (const auto& [name, value] : {std::pair{"format", "srt"}, {"fps", "23.976"}, {"clean", ""}}) {
    rivlet::set_option(options, name, value);
  }
  std::vector<std::string> warnings;
  options.on_warning = [&warnings](std::string_view message) { warnings.emplace_back(message); };
  std::string converted;
  rivlet::convert(rivlet::Input::file(input), rivlet::Output::text(converted), options);
  EXPECT_EQ(converted, run.output);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(run.errors, "rivlet: " + input + ": " + warnings[0] + "\n" + "rivlet: " + input + ": " +
                            warnings[1] + "\n");
}

TEST(LibraryConvert, TakesPathsOfAnyLengthWhole) {
  TempFolder folder;
  const std::filesystem::path deep = folder.Path() / std::string(200, 'd') / std::string(200, 'e');
  std::filesystem::create_directories(deep);
  const std::string input = (deep / (std::string(100, 'i') + ".srt")).string();
  const std::string output = (deep / (std::string(100, 'o') + ".vtt")).string();
  ASSERT_GT(output.size(), 500u);
  WriteFileBytes(input, kSubRip);
  rivlet::convert(rivlet::Input::file(input), rivlet::Output::file(output), WritingAs("vtt"));
  EXPECT_TRUE(ReadFileBytes(output).starts_with("WEBVTT\r\n")) << output;
}

// The conversion refuses an output that is its input under any name, by the
// message the dialogue shows, before the input is touched.
TEST(LibraryConvert, RefusesToWriteOverItsInput) {
  TempFolder folder;
  const std::string input = folder.File("film.srt");
  WriteFileBytes(input, kSubRip);
  std::filesystem::create_symlink("film.srt", folder.File("alias.srt"));
  for (const std::string& output : {input, folder.File("alias.srt")}) {
    const rivlet::Error error = ErrorOf([&] {
      rivlet::convert(rivlet::Input::file(input), rivlet::Output::file(output), WritingAs("srt"));
    });
    EXPECT_EQ(error.code(), rivlet::ErrorCode::refused) << output;
    EXPECT_EQ(error.file(), input) << output;
    EXPECT_STREQ(error.what(), ("The output file " + output + " is the input file " + input +
                                "; nothing was written.").c_str());
    EXPECT_EQ(ReadFileBytes(input), kSubRip) << output;
  }
}

// With in_place the output may be the input, which it replaces once written;
// with no format named, each input is written in the format it is read as.
// no_clobber leaves an existing output, of any kind, as it is; with
// in_place, which replaces each input, it cannot go.
TEST(LibraryConvert, NoClobberLeavesAnExistingOutputAlone) {
  TempFolder folder;
  WriteFileBytes(folder.File("film.srt"), kSubRip);
  WriteFileBytes(folder.File("film.vtt"), "earlier");
  std::filesystem::create_symlink("gone.vtt", folder.File("dangling.vtt"));
  rivlet::Options options = WritingAs("vtt");
  rivlet::set_option(options, "no-clobber", "");
  for (const std::string& output : {folder.File("film.vtt"), folder.File("dangling.vtt")}) {
    const rivlet::Error error = ErrorOf([&] {
      rivlet::convert(rivlet::Input::file(folder.File("film.srt")), rivlet::Output::file(output),
                      options);
    });
    EXPECT_EQ(error.code(), rivlet::ErrorCode::refused) << output;
    EXPECT_STREQ(error.what(), (output + " exists; it is left alone (--no-clobber)").c_str());
  }
  EXPECT_EQ(ReadFileBytes(folder.File("film.vtt")), "earlier");
  EXPECT_FALSE(std::filesystem::exists(folder.File("gone.vtt")));
  options.in_place = true;
  EXPECT_EQ(ErrorOf([&] {
              rivlet::convert(rivlet::Input::file(folder.File("film.srt")),
                              rivlet::Output::file(folder.File("film.srt")), options);
            }).code(),
            rivlet::ErrorCode::usage);
}

TEST(LibraryConvert, InPlaceReplacesTheInputInItsOwnFormat) {
  TempFolder folder;
  const std::string subrip = folder.File("film.srt");
  const std::string webvtt = folder.File("film.vtt");
  WriteFileBytes(subrip, kSubRip);
  WriteFileBytes(webvtt, "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\nHi\n");
  rivlet::Options options;
  options.in_place = true;
  const rivlet::Converter converter(options);
  for (const std::string& input : {subrip, webvtt}) {
    std::string expected;
    rivlet::Options own = options;
    own.format = converter.open(rivlet::Input::file(input)).input_format().name;
    rivlet::convert(rivlet::Input::file(input), rivlet::Output::text(expected), own);
    converter.convert(rivlet::Input::file(input), rivlet::Output::file(input));
    EXPECT_EQ(ReadFileBytes(input), expected) << input;
  }
  EXPECT_TRUE(ReadFileBytes(webvtt).starts_with("WEBVTT\r\n"));
  EXPECT_EQ(FileNames(folder.Path()), (std::set<std::string>{"film.srt", "film.vtt"}));
}

TEST(LibraryError, TellsTheCodeTheFileAndTheLine) {
  TempFolder folder;
  const std::string missing = folder.File("missing.srt");
  const std::string latin = folder.File("latin.srt");
  WriteFileBytes(latin, "1\n00:00:01,000 --> 00:00:02,000\nok\n\n2\n00:00:03,000 --> 00:00:04,000\n\xE9t\xE9\n");
  // A record of a format's own that is malformed, at its line.
  const std::string bad_ttml = folder.File("bad.ttml");
  WriteFileBytes(bad_ttml,
                 "<tt xmlns=\"http://www.w3.org/ns/ttml\"><body>\n\n<p begin=\"1.5\">A</p></body></tt>");
  rivlet::Options srt = WritingAs("srt");
  rivlet::Options as_utf8 = srt;
  as_utf8.from_encoding = "UTF-8";
  rivlet::Options into_frames = WritingAs("microdvd");
  struct Case {
    rivlet::Error error;
    rivlet::ErrorCode code;
    std::string file;
    std::uint64_t line;
  };
  std::string text;
  const std::vector<Case> cases = {
      {ErrorOf([&] { rivlet::convert(rivlet::Input::file(missing), rivlet::Output::text(text), srt); }),
       rivlet::ErrorCode::refused, missing, 0},
      {ErrorOf([&] { rivlet::convert(rivlet::Input::file(latin), rivlet::Output::text(text), as_utf8); }),
       rivlet::ErrorCode::refused, latin, 7},
      {ErrorOf([&] { rivlet::convert(rivlet::Input::file(bad_ttml), rivlet::Output::text(text), srt); }),
       rivlet::ErrorCode::refused, bad_ttml, 3},
      {ErrorOf([&] {
         rivlet::convert(rivlet::Input::file(latin), rivlet::Output::file(folder.File("no/out.srt")),
                         srt);
       }),
       rivlet::ErrorCode::path_not_found, folder.File("no/out.srt"), 0},
      {ErrorOf([&] { rivlet::convert(rivlet::Input::file(latin), rivlet::Output::text(text), into_frames); }),
       rivlet::ErrorCode::usage, latin, 0},
      {ErrorOf([] { rivlet::set_option(*std::make_unique<rivlet::Options>(), "fps", "x"); }),
       rivlet::ErrorCode::invalid_number, "", 0},
      {ErrorOf([] { rivlet::find_format("nope"); }), rivlet::ErrorCode::usage, "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.code(), c.code) << c.error.what();
    EXPECT_EQ(c.error.file(), c.file) << c.error.what();
    EXPECT_EQ(c.error.line(), c.line) << c.error.what();
  }
  EXPECT_STREQ(cases[0].error.what(), (missing + ": file not found").c_str());
}

TEST(LibraryFormats, ListsWhatIsReadAndWrittenInTheFormatListsOrder) {
  const std::vector<rivlet::Format> formats = rivlet::formats();
  ASSERT_FALSE(formats.empty());
  EXPECT_EQ(formats[7].name, "srt");
  EXPECT_EQ(formats[7].label, "SubRip (*.SRT)");
  EXPECT_EQ(formats[7].extension, ".Srt");
  EXPECT_EQ(formats[7].menu_number, 8);
  for (const rivlet::Format& format : formats) {
    EXPECT_TRUE(format.writes) << format.name;
    EXPECT_EQ(format.reads, format.name != "custom" && format.name != "iauthor") << format.name;
  }
  EXPECT_EQ(rivlet::find_format("8").name, "srt");
  EXPECT_EQ(rivlet::find_format("VTT").name, "vtt");
}

}  // namespace
