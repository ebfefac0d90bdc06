#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/input_file.h"
#include "platform/text_encoding.h"
#include "support/preloaded_library.h"
#include "support/program_run.h"
#include "support/rivlet_process.h"
#include "support/temp_folder.h"

namespace {

using Arguments = std::vector<std::string>;

// Two cues as SubRip at 25 frames per second, the first with these two lines.
std::string SubRipOf(std::string_view first_line, std::string_view second_line) {
  return "1\r\n00:00:01,000 --> 00:00:02,000\r\n" + std::string(first_line) + "\r\n" +
         std::string(second_line) + "\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nBye\r\n\r\n";
}

// UTF-16 little-endian, after its byte order mark.
std::string Utf16WithMark(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

class EncodingTest : public testing::Test {
 protected:
  ProgramRun Run(const Arguments& arguments) {
    return RunRivletWithArguments(folder_.Path(), arguments);
  }
  void Write(std::string_view name, std::string_view bytes) {
    WriteFileBytes(folder_.File(name), bytes);
  }
  std::string Bytes(std::string_view name) { return ReadFileBytes(folder_.File(name)); }

  TempFolder folder_;
};

TEST_F(EncodingTest, EachNamedEncodingBecomesUtf8WithNoByteOrderMark) {
  struct Case {
    std::string encoding;
    std::string input;
    std::string_view first_line;
    std::string_view second_line;
  };
  const Case cases[] = {
      {"cp1250",
       "{25}{50}Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9|ja\x9F\xF1\r\n{75}{100}Bye",
       "Zażółć gęślą", "jaźń"},
      {"CP1251",
       "{25}{50}\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8|\xFD\xF2\xE8\xF5 "
       "\xE1\xF3\xEB\xEE\xEA\r\n{75}{100}Bye",
       "Съешь же ещё", "этих булок"},
      {"latin1", "{25}{50}D\xE9j\xE0 vu, gar\xE7on|na\xEFve\r\n{75}{100}Bye", "Déjà vu, garçon",
       "naïve"},
      {"utf-16", Utf16WithMark(u"{25}{50}Zażółć|Съешь\r\n{75}{100}Bye"), "Zażółć", "Съешь"},
      // A mark that the encoding's own name makes needless.
      {"UTF-8", "\xEF\xBB\xBF{25}{50}Zażółć|jaźń\r\n{75}{100}Bye", "Zażółć", "jaźń"},
  };
  for (const Case& c : cases) {
    Write("in.sub", c.input);
    const ProgramRun run = Run({"-f", "srt", "-r", "25", "--from-encoding", c.encoding, "in.sub"});
    ASSERT_EQ(run.exit_code, 0) << c.encoding << ": " << run.errors;
    EXPECT_EQ(Bytes("in.srt"), SubRipOf(c.first_line, c.second_line)) << c.encoding;
  }
}

TEST_F(EncodingTest, AutoDetectsCp1250AndCp1251InRealText) {
  struct Case {
    std::string_view language;
    std::string encoded;
    std::string utf8;
  };
  const Case cases[] = {
      {"Polish",
       "{25}{75}Dzie\xF1 dobry, jak si\xEA masz?\r\n"
       "{100}{150}Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1.|Wszystko b\xEA" "dzie dobrze.\r\n"
       "{200}{250}Nie wiem, co powiedzie\xE6.\r\n"
       "{300}{350}Chod\x9Fmy ju\xBF do domu, prosz\xEA.",
       "{25}{75}Dzień dobry, jak się masz?\r\n"
       "{100}{150}Zażółć gęślą jaźń.|Wszystko będzie dobrze.\r\n"
       "{200}{250}Nie wiem, co powiedzieć.\r\n"
       "{300}{350}Chodźmy już do domu, proszę."},
      {"Russian",
       "{25}{75}\xCF\xF0\xE8\xE2\xE5\xF2, \xEA\xE0\xEA \xE4\xE5\xEB\xE0?\r\n"
       "{100}{150}\xDF \xED\xE5 \xE7\xED\xE0\xFE, \xF7\xF2\xEE \xF1\xEA\xE0\xE7\xE0\xF2\xFC.|"
       "\xC2\xF1\xB8 \xE1\xF3\xE4\xE5\xF2 \xF5\xEE\xF0\xEE\xF8\xEE.\r\n"
       "{200}{250}\xCF\xEE\xE9\xE4\xB8\xEC \xE4\xEE\xEC\xEE\xE9, \xF3\xE6\xE5 "
       "\xEF\xEE\xE7\xE4\xED\xEE.\r\n"
       "{300}{350}\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8 \xFD\xF2\xE8\xF5 \xEC\xFF\xE3\xEA\xE8\xF5 "
       "\xF4\xF0\xE0\xED\xF6\xF3\xE7\xF1\xEA\xE8\xF5 \xE1\xF3\xEB\xEE\xEA.",
       "{25}{75}Привет, как дела?\r\n"
       "{100}{150}Я не знаю, что сказать.|Всё будет хорошо.\r\n"
       "{200}{250}Пойдём домой, уже поздно.\r\n"
       "{300}{350}Съешь же ещё этих мягких французских булок."},
  };
  for (const Case& c : cases) {
    Write("utf8.sub", c.utf8);
    Write("encoded.sub", c.encoded);
    const ProgramRun expected = Run({"-f", "srt", "-r", "25", "utf8.sub"});
    ASSERT_EQ(expected.exit_code, 0) << expected.errors;
    const ProgramRun run = Run({"-f", "srt", "-r", "25", "--from-encoding", "auto", "encoded.sub"});
    ASSERT_EQ(run.exit_code, 0) << c.language << ": " << run.errors;
    EXPECT_EQ(Bytes("encoded.srt"), Bytes("utf8.srt")) << c.language;
    // --clean detects too; its other rules aside, the text arrives in UTF-8.
    const ProgramRun clean = Run({"-f", "srt", "-r", "25", "--clean", "encoded.sub"});
    ASSERT_EQ(clean.exit_code, 0) << c.language << ": " << clean.errors;
    const std::string utf8_words = c.utf8.substr(8, c.utf8.find('\r') - 8);
    EXPECT_NE(Bytes("encoded.srt").find(utf8_words), std::string::npos) << c.language;
  }
}

// Where uchardet is missing, text that is UTF-8 or ASCII is detected all the
// same; any other input is refused by a message that names the package to
// install, and the inputs after it are converted.
TEST_F(EncodingTest, DetectionNeedsUchardetOnlyForTextThatIsNeitherUtf8NorAscii) {
  const std::vector<std::pair<std::string, std::string>> without_uchardet =
      PreloadFromCopy(RIVLET_MISSING_UCHARDET, folder_.Path());
  struct Case {
    std::string_view what;
    std::string input;
    bool detected;
  };
  const Case cases[] = {
      {"UTF-8", "{25}{50}Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xF0\x9F\x98\x80", true},
      {"ASCII", "{25}{50}Hello", true},
      {"a UTF-8 byte order mark", "\xEF\xBB\xBF{25}{50}Za\xBF\xF3\xB3\xE6", true},
      {"cp1250", "{25}{50}Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9", false},
      // Not UTF-8: an overlong form, a surrogate, past the last code point, cut short.
      {"an overlong form", "{25}{50}a\xC0\xAF" "b", false},
      {"a surrogate", "{25}{50}a\xED\xA0\x80" "b", false},
      {"a code point past U+10FFFF", "{25}{50}a\xF4\x90\x80\x80" "b", false},
      {"a character cut short", "{25}{50}a\xE2\x82" "b", false},
      {"a character cut short by the end", "{25}{50}a\xE2\x82", false},
      // ASCII with the escapes of ISO-2022 and HZ, which uchardet tells apart.
      {"an ISO-2022-JP escape", "{25}{50}\x1B$B$3$s\x1B(B", false},
      {"an HZ escape", "{25}{50}~{<:Ky~}", false},
  };
  for (const Case& c : cases) {
    Write("in.sub", c.input);
    Write("next.sub", "{25}{50}Hello");
    RivletProcess program(
        {.folder = folder_.Path(),
         .arguments = {"-f", "srt", "-r", "25", "--from-encoding", "auto", "in.sub", "next.sub"},
         .environment = without_uchardet});
    const ProgramRun run = program.Finish();
    EXPECT_EQ(FileNames(folder_.Path()).count("next.srt"), 1U) << c.what;
    if (c.detected) {
      EXPECT_EQ(run.exit_code, 0) << c.what << ": " << run.errors;
      EXPECT_EQ(FileNames(folder_.Path()).count("in.srt"), 1U) << c.what;
    } else {
      EXPECT_EQ(run.exit_code, 1) << c.what;
      EXPECT_NE(run.errors.find("in.sub: "), std::string::npos) << c.what << ": " << run.errors;
      EXPECT_NE(run.errors.find("libuchardet0"), std::string::npos) << c.what << ": " << run.errors;
      EXPECT_EQ(FileNames(folder_.Path()).count("in.srt"), 0U) << c.what;
    }
    for (const char* output : {"in.srt", "next.srt"}) std::filesystem::remove(folder_.File(output));
  }
}

// Detection reads runs of ASCII a word at a time: an escape, a character past
// ASCII and a broken one are told wherever they fall against the words, and
// an HZ escape's two bytes across two words too.
TEST_F(EncodingTest, DetectionTellsEscapesAndCharactersAtEveryAlignment) {
  enum class Detected { kAscii, kUtf8, kNeither };
  struct Case {
    std::string_view what;
    std::string_view text;
    Detected detected;
  };
  const Case cases[] = {
      {"plain ASCII", "{25}{50}Hello", Detected::kAscii},
      {"a tilde and a brace apart", "~a{", Detected::kAscii},
      {"a brace before a tilde", "{~", Detected::kAscii},
      {"an HZ escape", "~{<:Ky2;~}", Detected::kNeither},
      {"an ISO-2022-JP escape", "\x1B$B", Detected::kNeither},
      {"a two-byte character", "Za\xC5\xBC", Detected::kUtf8},
      {"a four-byte character", "\xF0\x9F\x98\x80", Detected::kUtf8},
      {"a character cut short", "a\xE2\x82" "b", Detected::kNeither},
      {"a surrogate", "\xED\xA0\x80", Detected::kNeither},
  };
  const std::string tail(40, 'x');
  for (const Case& c : cases) {
    for (std::size_t offset = 0; offset <= 17; ++offset) {
      Write("in.sub", std::string(offset, 'a') + std::string(c.text) + tail);
      const std::string detected = DetectEncoding(InputFile(folder_.File("in.sub")));
      const Detected kind = detected == "ASCII"   ? Detected::kAscii
                            : detected == "UTF-8" ? Detected::kUtf8
                                                  : Detected::kNeither;
      EXPECT_EQ(kind, c.detected) << c.what << " after " << offset << " bytes: " << detected;
    }
  }
}

TEST_F(EncodingTest, AByteThatCannotBeConvertedNamesFileAndLineAndLeavesNoOutput) {
  struct Case {
    std::string encoding;
    std::string input;
    std::string_view where;
    std::string good_input;
  };
  const Case cases[] = {
      // 0x98 is no cp1250 character; CR LF, LF and a lone CR each end a line.
      {"cp1250", "{1}{2}a\r\n{3}{4}b\n{5}{6}c\r{7}{8}d\x98", "bad.sub: line 4: ", "{25}{50}Hello"},
      // Cut short in the middle of a character.
      {"UTF-16LE", Utf16WithMark(u"{1}{2}a\r\n{3}{4}b\r\n").substr(2) + "{", "bad.sub: line 3: ",
       Utf16WithMark(u"{25}{50}Hello").substr(2)},
  };
  for (const Case& c : cases) {
    Write("bad.sub", c.input);
    Write("good.sub", c.good_input);
    const ProgramRun run =
        Run({"-f", "srt", "-r", "25", "--from-encoding", c.encoding, "bad.sub", "good.sub"});
    EXPECT_EQ(run.exit_code, 1) << c.encoding;
    EXPECT_NE(run.errors.find(c.where), std::string::npos) << c.encoding << ": " << run.errors;
    // The next input is converted all the same.
    EXPECT_EQ(FileNames(folder_.Path()), (std::set<std::string>{"bad.sub", "good.sub", "good.srt"}))
        << c.encoding;
    std::filesystem::remove(folder_.File("good.srt"));
  }
}

TEST_F(EncodingTest, ToEncodingWritesTheOutputInThatEncoding) {
  Write("in.sub", "{25}{50}Съешь|ещё\r\n{75}{100}Bye");
  const ProgramRun cp1251 = Run({"-f", "srt", "-r", "25", "--to-encoding", "cp1251", "in.sub"});
  ASSERT_EQ(cp1251.exit_code, 0) << cp1251.errors;
  EXPECT_EQ(Bytes("in.srt"), SubRipOf("\xD1\xFA\xE5\xF8\xFC", "\xE5\xF9\xB8"));

  // UTF-16 needs its byte order mark.
  const ProgramRun utf16 = Run({"-f", "srt", "-r", "25", "--to-encoding", "UTF-16", "in.sub"});
  ASSERT_EQ(utf16.exit_code, 0) << utf16.errors;
  EXPECT_EQ(Bytes("in.srt"), Utf16WithMark(u"1\r\n00:00:01,000 --> 00:00:02,000\r\nСъешь\r\nещё"
                                           u"\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nBye"
                                           u"\r\n\r\n"));

  // Decoded on the way in and encoded on the way out.
  Write("pl.sub", "{25}{50}Za\xBF\xF3\xB3\xE6|ja\x9F\xF1\r\n{75}{100}Bye");
  const ProgramRun both = Run({"-f", "srt", "-r", "25", "--from-encoding", "cp1250",
                               "--to-encoding", "ISO-8859-2", "pl.sub"});
  ASSERT_EQ(both.exit_code, 0) << both.errors;
  EXPECT_EQ(Bytes("pl.srt"), SubRipOf("Za\xBF\xF3\xB3\xE6", "ja\xBC\xF1"));
}

TEST_F(EncodingTest, ACharacterTheOutputEncodingCannotHoldNamesTheLineAndLeavesNoOutput) {
  Write("in.sub", "{25}{50}Hello\r\n{75}{100}Съешь");
  const ProgramRun run = Run({"-f", "srt", "-r", "25", "--to-encoding", "latin1", "in.sub"});
  EXPECT_EQ(run.exit_code, 1);
  // The SubRip output's seventh line: number, times, text and a blank line before it.
  EXPECT_NE(run.errors.find("in.srt: line 7: "), std::string::npos) << run.errors;
  EXPECT_EQ(FileNames(folder_.Path()), std::set<std::string>{"in.sub"});
}

// The text in UTF-16 or UTF-32, in either byte order, after its byte order mark.
std::string EncodedWithMark(std::u32string_view text, int unit_size, bool big_endian) {
  std::string bytes;
  const auto put = [&](char32_t unit) {
    for (int i = 0; i < unit_size; ++i) {
      const int shift = 8 * (big_endian ? unit_size - 1 - i : i);
      bytes += static_cast<char>((unit >> shift) & 0xFF);
    }
  };
  put(0xFEFF);
  for (const char32_t code_point : text) {
    if (unit_size == 2 && code_point > 0xFFFF) {
      put(0xD800 + ((code_point - 0x10000) >> 10));
      put(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    } else {
      put(code_point);
    }
  }
  return bytes;
}

// A byte order mark names the encoding, whatever --from-encoding says; a name
// that says otherwise is warned about. FF FE 00 00 is UTF-32, not UTF-16 with
// a first character U+0000.
TEST_F(EncodingTest, AByteOrderMarkNamesTheEncodingAndWinsOverTheOneGiven) {
  const std::u32string text = U"{25}{50}Zażółć|Съешь 𝄞\r\n{75}{100}Bye";
  struct Marked {
    std::string name;
    std::string bytes;
  };
  const std::vector<Marked> inputs = {
      {"UTF-16LE", EncodedWithMark(text, 2, false)},
      {"UTF-16BE", EncodedWithMark(text, 2, true)},
      {"UTF-32LE", EncodedWithMark(text, 4, false)},
      {"UTF-32BE", EncodedWithMark(text, 4, true)},
      {"UTF-8", "\xEF\xBB\xBF{25}{50}Zażółć|Съешь 𝄞\r\n{75}{100}Bye"},
  };
  struct Given {
    Arguments options;
    bool warned;
  };
  for (const Marked& input : inputs) {
    const std::string family = input.name.substr(0, input.name.find("LE")).substr(0, 6);
    const std::vector<Given> given = {
        {{"--from-encoding", "auto"}, false},
        {{"--from-encoding", input.name}, false},
        {{"--from-encoding", family}, false},
        {{"--from-encoding", "cp1250"}, true},
    };
    for (const Given& g : given) {
      SCOPED_TRACE(input.name + " " + Shown(g.options));
      Write("in.sub", input.bytes);
      Arguments arguments{"-f", "srt", "-r", "25", "in.sub"};
      arguments.insert(arguments.begin(), g.options.begin(), g.options.end());
      const ProgramRun run = Run(arguments);
      ASSERT_EQ(run.exit_code, 0) << run.errors;
      const std::string warning = "rivlet: in.sub: its byte order mark says " + input.name +
                                  "; it is read as " + input.name + ", not cp1250\n";
      EXPECT_EQ(run.errors, g.warned ? warning : "");
      // Where the writers take the input as it is, its mark stays.
      const bool mark_kept = input.name == "UTF-8" && g.options[1] == "auto";
      EXPECT_EQ(Bytes("in.srt"),
                (mark_kept ? "\xEF\xBB\xBF" : "") + SubRipOf("Zażółć", "Съешь 𝄞"));
    }
  }
}

TEST_F(EncodingTest, HeadersNameTheCharacterSetWritten) {
  Write("in.sub", "{25}{50}Za\xBF\xF3\xB3\xE6\r\n{75}{100}Bye");
  Write("ascii.sub", "{25}{50}Hello\r\n{75}{100}Bye");
  const std::string sami_head = "<HEAD>\r\n   <META HTTP-EQUIV=\"Content-Type\" "
                                "CONTENT=\"text/html; charset=";
  struct Case {
    Arguments options;
    std::string input;
    std::string format;
    std::string extension;
    std::string header;
  };
  const Case cases[] = {
      {{"--from-encoding", "cp1250"}, "in.sub", "smi", ".smi", sami_head + "UTF-8\">\r\n"},
      {{"--from-encoding", "cp1250", "--to-encoding", "cp1250"}, "in.sub", "smi", ".smi",
       sami_head + "windows-1250\">\r\n"},
      {{"--from-encoding", "cp1250"}, "in.sub", "dvdsubtitle", ".sub", "\r\nCODEPAGE=65001\r\n"},
      {{"--to-encoding", "cp1251"}, "ascii.sub", "dvdsubtitle", ".sub", "\r\nCODEPAGE=1251\r\n"},
      {{"--from-encoding", "cp1250", "--to-encoding", "latin2"}, "in.sub", "dvdsubtitle", ".sub",
       "\r\nCODEPAGE=28592\r\n"},
  };
  for (const Case& c : cases) {
    Arguments arguments{"-f", c.format, "-r", "25", "-o", "out", c.input};
    arguments.insert(arguments.begin(), c.options.begin(), c.options.end());
    const ProgramRun run = Run(arguments);
    ASSERT_EQ(run.exit_code, 0) << Shown(arguments) << run.errors;
    EXPECT_NE(Bytes("out" + c.extension).find(c.header), std::string::npos) << Shown(arguments);
  }
  // Under --clean the header names UTF-8 even when nothing was converted;
  // under --legacy it is the dialogue's.
  ASSERT_EQ(Run({"--clean", "-f", "dvdsubtitle", "-r", "25", "-o", "clean", "ascii.sub"}).exit_code, 0);
  EXPECT_NE(Bytes("clean.sub").find("\r\nCODEPAGE=65001\r\n"), std::string::npos);
  ASSERT_EQ(Run({"--legacy", "-f", "smi", "-r", "25", "-o", "plain", "ascii.sub"}).exit_code, 0);
  EXPECT_EQ(Bytes("plain.Smi").find("charset"), std::string::npos);
}

}  // namespace
