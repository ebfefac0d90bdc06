#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "formats/microdvd/microdvd_lines.h"
#include "pipeline/cue_text.h"
#include "platform/runtime_error.h"
#include "support/temp_folder.h"

namespace {

// The cue's lines joined by the markup, as a writer puts them out.
std::string Joined(const Cue& cue, LineBreakMarkup markup) {
  TextBlock block(1 << 12);
  block.Write(JoinedLines(cue, markup));
  return std::string(block.Text());
}

}  // namespace

// ParseCue tells the shape too, by a quicker scan for plain digit fields.
TEST(IsCueLine, AcceptsAndRejectsShapes) {
  // Either field may be empty, and the second needs no closing brace: {100}{200 and {1}{ both
  // pass.
  for (const char* line : {"{100}{200}Hello", "{0}{0}", "{}{}", "{100}{200", "{1}{2}}{x",
                           "{1234567890}{2}Hi", "{1}{"}) {
    EXPECT_TRUE(IsCueLine(line)) << line;
    EXPECT_TRUE(ParseCue(line).is_cue_line) << line;
  }
  // Signs, spaces and letters rule a field out here, although ParseFrameNumber accepts a sign or
  // leading spaces in a number.
  for (const char* line : {"{100}", "{100}x{200}Hi", "{1a}{2}Hi", "{100}{2 0}Hi", " {100}{200}Hi",
                           "", "{", "{1}", "{-1}{2}Hi", "{+1}{2}Hi"}) {
    EXPECT_FALSE(IsCueLine(line)) << line;
    EXPECT_FALSE(ParseCue(line).is_cue_line) << line;
  }
}

TEST(ParseCue, TakesTheFieldsApart) {
  struct Case {
    const char* line;
    const char* start;
    const char* end;
    const char* text;
  };
  // Lines of the wrong shape are taken apart too. The first character is dropped whatever it is,
  // and a field runs to the next closing brace or the line's end, so hello gives the start ello.
  // In {12}x the x stands where the second opening brace belongs, which leaves end and text empty.
  const Case cases[] = {
      {"{100}{200}Hello|World", "100", "200", "Hello|World"},
      {"{5}{1250}x", "5", "1250", "x"},
      {"{100}{200}", "100", "200", ""},
      {"", "", "", ""},
      {"hello", "ello", "", ""},
      {"{0375}{0750}Hi}{x", "0375", "0750", "Hi}{x"},
      {"{1}", "1", "", ""},
      {"{12}x", "12", "", ""},
      {"{1234567890}{0000000002}x", "1234567890", "0000000002", "x"},
  };
  for (const Case& c : cases) {
    const MicroDvdCue parsed = ParseCue(c.line);
    EXPECT_EQ(parsed.cue.start_frame_text, c.start) << c.line;
    EXPECT_EQ(parsed.cue.end_frame_text, c.end) << c.line;
    EXPECT_EQ(Joined(parsed.cue, LineBreakMarkup::kBar), c.text) << c.line;
  }
}

// The plain fields are read eight bytes at a time where the line has them:
// every field length, at every distance from the line's end, with the line in
// a heap block of its own size so that a read past it shows under a sanitizer.
TEST(ParseCue, PlainFieldsNearTheLineEnd) {
  const std::string digits = "9876543210";
  // The first field takes leading digits and the second trailing ones, so lengths 3 and 2 give
  // {987}{10}. All ten digits, 9876543210, lie past the 32-bit range and have to come out as 0, as
  // ParseFrameNumber has it.
  for (std::size_t first = 0; first <= digits.size(); ++first) {
    for (std::size_t second = 0; second <= digits.size(); ++second) {
      for (const std::string tail : {"", "}", "x", "|y", "Hello there"}) {
        const std::string text = "{" + digits.substr(0, first) + "}{" +
                                 digits.substr(digits.size() - second) + "}" + tail;
        // Each prefix is parsed, from the empty line to the whole text, so that the line also ends
        // inside a field or right before a brace. {987}{1 is one such prefix and still a cue line.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
          const std::vector<char> bytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(cut));
          const std::string_view line(bytes.data(), bytes.size());
          const MicroDvdCue parsed = ParseCue(line);
          // No expected values are listed: IsCueLine and ParseFrameNumber serve as the reference
          // for what the quick scan finds.
          EXPECT_EQ(parsed.is_cue_line, IsCueLine(line)) << line;
          EXPECT_EQ(parsed.cue.start.FrameNumber(), ParseFrameNumber(parsed.cue.start_frame_text))
              << line;
          EXPECT_EQ(parsed.cue.end.FrameNumber(), ParseFrameNumber(parsed.cue.end_frame_text))
              << line;
        }
      }
    }
  }
}

// The one pass over the input's bytes reads a line as ParseCue reads the line
// up to its stop, or declines it: every field length, every stop, with and
// without a line after it, the bytes in a heap block of their own size.
TEST(ParseCueLineAt, ReadsALineAsParseCueReadsIt) {
  const std::string digits = "9876543210";
  for (std::size_t first = 0; first <= digits.size(); ++first) {
    for (std::size_t second = 0; second <= digits.size(); ++second) {
      for (const std::string tail : {"", "}", "x", "|", "|y", "a|b|c", "Hello there, how are you?|Fine"}) {
        for (const std::string stop : {"", "\r\n", "\n", "\r", "\x1a", "\r\n{1}{2}next|line\r\n"}) {
          const std::string line = "{" + digits.substr(0, first) + "}{" +
                                   digits.substr(digits.size() - second) + "}" + tail;
          const std::string text = line + stop;
          const std::vector<char> bytes(text.begin(), text.end());
          MicroDvdCue parsed;
          const std::size_t length = ParseCueLineAt({bytes.data(), bytes.size()}, parsed);
          SCOPED_TRACE(text);
          if (stop.empty()) {
            EXPECT_EQ(length, std::string_view::npos);
            continue;
          }
          if (length == std::string_view::npos) {
            // Declined only where the plain fields are not there.
            EXPECT_TRUE(first == 0 || second == 0 || first > 7 || second > 7);
            continue;
          }
          const MicroDvdCue expected = ParseCue(line);
          EXPECT_EQ(length, line.size());
          EXPECT_EQ(parsed.is_cue_line, expected.is_cue_line);
          EXPECT_EQ(parsed.cue.start.FrameNumber(), expected.cue.start.FrameNumber());
          EXPECT_EQ(parsed.cue.end.FrameNumber(), expected.cue.end.FrameNumber());
          EXPECT_EQ(parsed.cue.start_frame_text, expected.cue.start_frame_text);
          EXPECT_EQ(parsed.cue.end_frame_text, expected.cue.end_frame_text);
          EXPECT_EQ(std::vector<std::string_view>(parsed.cue.lines.begin(), parsed.cue.lines.end()),
                    std::vector<std::string_view>(expected.cue.lines.begin(), expected.cue.lines.end()));
        }
      }
    }
  }
}

TEST(ParseFrameNumber, ReadsWholeNumbersOrGivesZero) {
  struct Case {
    const char* text;
    std::int32_t frame;
  };
  // A bad text and a true zero both give 0, so a caller cannot tell them apart. Leading spaces are
  // skipped but trailing ones spoil the number, and a sign goes before the $ of a hexadecimal one.
  // The smallest value is written as a difference because 2147483648 by itself does not fit a
  // 32-bit int.
  const Case cases[] = {
      {"0125", 125},      {"", 0},           {"12a", 0},          {" 42", 42},
      {"-7", -7},         {"+7", 7},         {"2147483647", 2147483647},
      {"2147483648", 0},  {"-2147483648", -2147483647 - 1},       {"-2147483649", 0},
      {"$1F", 31},        {"-$10", -16},     {"$", 0},            {"-", 0},
      {"42 ", 0},         {"4 2", 0},        {"   ", 0},           {"99999999999999999999", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFrameNumber(c.text), c.frame) << c.text;
}

TEST(ParseCue, SplitsTheTextAtTheFirstBar) {
  struct Case {
    const char* text;
    std::vector<std::string_view> lines;
  };
  // Even an empty text gives one line, and a bar at either end gives an empty line on that side.
  // Later bars stay in the second line.
  const Case cases[] = {
      {"Hello|World", {"Hello", "World"}}, {"a|b|c", {"a", "b|c"}}, {"a|", {"a", ""}},
      {"", {""}},                          {"|x", {"", "x"}},       {"plain", {"plain"}},
  };
  for (const Case& c : cases) {
    const std::string line = std::string("{1}{2}") + c.text;
    const MicroDvdCue parsed = ParseCue(line);
    EXPECT_EQ(std::vector<std::string_view>(parsed.cue.lines.begin(), parsed.cue.lines.end()),
              c.lines)
        << c.text;
    EXPECT_TRUE(parsed.cue.styles.empty()) << c.text;
  }
}

// A copy's lines are its own: they outlive the cue copied.
TEST(ParseCue, ACopyKeepsItsLines) {
  MicroDvdCue copy;
  {
    const MicroDvdCue parsed = ParseCue("{1}{2}a|b");
    // Assignment over an existing cue; the source is destroyed at the end of this scope, before
    // the copy is read.
    copy = parsed;
  }
  // This cue may reuse the storage the first one had, so a copy still pointing there could show
  // the wrong text.
  MicroDvdCue other = ParseCue("{3}{4}c");
  EXPECT_EQ(Joined(copy.cue, LineBreakMarkup::kSub), "a[br]b");
  EXPECT_EQ(copy.cue.start.FrameNumber(), 1);
  EXPECT_EQ(Joined(other.cue, LineBreakMarkup::kSub), "c");
}

TEST(JoinedLines, MarksOnlyTheFirstBar) {
  struct Case {
    const char* text;
    LineBreakMarkup markup;
    const char* marked;
  };
  using enum LineBreakMarkup;
  // kSsa marks the break with a slash and an n, kZeg with a backslash and an n, not with a line
  // feed.
  const Case cases[] = {
      {"Hello|World", kSub, "Hello[br]World"}, {"Hello|World", kSsa, "Hello/nWorld"},
      {"a|b|c", kZeg, "a\\nb|c"},              {"a|b", kHtml, "a<br>b"},
      {"", kSub, ""},                          {"no bar", kSsa, "no bar"},
  };
  for (const Case& c : cases) {
    const std::string line = std::string("{1}{2}") + c.text;
    const MicroDvdCue parsed = ParseCue(line);
    EXPECT_EQ(Joined(parsed.cue, c.markup), c.marked)
        << c.text << " " << static_cast<int>(c.markup);
  }
}

// The longest text a dialogue line can hold still fits in 255 characters once
// its bar is marked.
TEST(JoinedLines, TheLongestCueTextMarkedStillFits) {
  // 4 + 250 + 1 characters make the full 255. The fields drop out and the bar grows into the four
  // characters of [br], which gives 250 + 4 = 254.
  const std::string line = "{}{}" + std::string(250, 'x') + "|";
  EXPECT_EQ(Joined(ParseCue(line).cue, LineBreakMarkup::kSub).size(), 254u);
}

class IsMicroDvdFileTest : public ::testing::Test {
 protected:
  bool Check(std::string_view bytes) {
    WriteFileBytes(folder_.File("in.sub"), bytes);
    return IsMicroDvdFile(InputFile(folder_.File("in.sub")));
  }
  TempFolder folder_;
};

TEST_F(IsMicroDvdFileTest, ExaminesEveryLineButTheLast) {
  // The last line is exempt, so a file of one line passes whatever it holds, and a closing line
  // end does not start another line. END therefore passes at the end but fails in front.
  EXPECT_TRUE(Check("{1}{2}a\r\n{3}{4}b\r\nEND\r\n"));
  EXPECT_FALSE(Check("END\r\n{1}{2}a\r\n"));
  EXPECT_TRUE(Check(""));
  EXPECT_TRUE(Check("anything at all"));
  EXPECT_TRUE(Check("\r\n"));
  EXPECT_TRUE(Check("{1}{2}a\n{3}{4}b\n"));
  EXPECT_FALSE(Check("{1}{2}a\r\nbad\r\n{3}{4}b"));
  // A byte order mark is not part of the first line.
  EXPECT_TRUE(Check("\xEF\xBB\xBF{1}{2}a\r\n{3}{4}b\r\n"));
}

// Whatever ends the lines (a CR LF, a CR, a Ctrl-Z), however long they are,
// with a byte order mark or not, the last line alone goes untested.
TEST_F(IsMicroDvdFileTest, EveryLineEndAndTheEndMarkAreTold) {
  const std::string long_text(300, 'x');
  struct Case {
    std::string bytes;
    bool expected;
  };
  const Case cases[] = {
      {"{1}{2}a\r\n{3}{4}b\r\n{5}{6}c\r\nEND\r\n", true},
      {"{1}{2}a\r\n{3}{4}b\r\nbad\r\n{5}{6}c\r\nEND", false},
      {"{1}{2}a\r\n{3}{4}b\r\n\r\n{5}{6}c", false},
      {"{1}{2}a\n\r{3}{4}b", false},
      {"{1}{2}a\r\r\n{3}{4}b", false},
      {"{1}{2}a\r{3}{4}b\n{5}{6}c\r\nlast", true},
      {"{1}{2}a\r\n{3}{4}b\x1a" "bad\r\nbad\r\n", true},
      {"{1}{2}a\r\n\x1a\r\nbad\r\nbad", true},
      {"{1}{2}a\r\nbad\x1a\r\nbad\r\n", true},
      {"{1}{2}a\r\nbad\r\n\x1a", true},
      {"{1}{2}" + long_text + "\r\n{3}{4}b\r\nEND", true},
      {"{1}{2}" + long_text + "\r\nbad\r\nEND", false},
      {"{1}{" + long_text + "}\r\n{3}{4}b", false},
      {"\xEF\xBB\xBF{1}{2}a\r\n{3}{4}b\r\nEND", true},
      {"\xEF\xBB\xBF" "bad\r\n{3}{4}b\r\nEND", false},
      {"{1}{2}a\r\n{3}{4}b\r\n", true},
      {"x\r\ny", false},
      {"\r\n", true},
      {"", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(c.bytes), c.expected) << '"' << c.bytes << '"';
  }
}

TEST_F(IsMicroDvdFileTest, MissingFileIsARuntimeError) {
  // Caught by hand so that the error's number can be checked; FAIL reports a call that returns
  // normally.
  try {
    IsMicroDvdFile(InputFile(folder_.File("missing.sub")));
    FAIL() << "expected a run-time error";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.Number(), 2);
  }
}
