#include <gtest/gtest.h>

#include <string>

#include "input/microdvd.h"
#include "platform/runtime_error.h"
#include "support/temp_folder.h"

TEST(IsCueLine, AcceptsAndRejectsShapes) {
  for (const char* line : {"{100}{200}Hello", "{0}{0}", "{}{}", "{100}{200", "{1}{2}}{x"}) {
    EXPECT_TRUE(IsCueLine(line)) << line;
  }
  for (const char* line : {"{100}", "{100}x{200}Hi", "{1a}{2}Hi", "{100}{2 0}Hi", " {100}{200}Hi",
                           "", "{", "{1}", "{-1}{2}Hi", "{+1}{2}Hi"}) {
    EXPECT_FALSE(IsCueLine(line)) << line;
  }
  EXPECT_TRUE(IsCueLine("{1}{"));  // the second field may end with the line
}

TEST(ParseCue, TakesTheFieldsApart) {
  struct Case {
    const char* line;
    const char* start;
    const char* end;
    const char* text;
  };
  const Case cases[] = {
      {"{100}{200}Hello|World", "100", "200", "Hello|World"},
      {"{5}{1250}x", "5", "1250", "x"},
      {"{100}{200}", "100", "200", ""},
      {"", "", "", ""},
      {"hello", "ello", "", ""},
      {"{0375}{0750}Hi}{x", "0375", "0750", "Hi}{x"},
      {"{1}", "1", "", ""},
      {"{12}x", "12", "", ""},
  };
  for (const Case& c : cases) {
    const Cue cue = ParseCue(c.line);
    EXPECT_EQ(cue.start_frame_text, c.start) << c.line;
    EXPECT_EQ(cue.end_frame_text, c.end) << c.line;
    EXPECT_EQ(cue.text, c.text) << c.line;
  }
}

TEST(ParseFrameNumber, ReadsWholeNumbersOrGivesZero) {
  struct Case {
    const char* text;
    std::int32_t frame;
  };
  const Case cases[] = {
      {"0125", 125},      {"", 0},           {"12a", 0},          {" 42", 42},
      {"-7", -7},         {"+7", 7},         {"2147483647", 2147483647},
      {"2147483648", 0},  {"-2147483648", -2147483647 - 1},       {"-2147483649", 0},
      {"$1F", 31},        {"-$10", -16},     {"$", 0},            {"-", 0},
      {"42 ", 0},         {"4 2", 0},        {"   ", 0},           {"99999999999999999999", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFrameNumber(c.text), c.frame) << c.text;
}

TEST(SplitTextLines, SplitsAtTheFirstBar) {
  struct Case {
    const char* text;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"Hello|World", "Hello", "World"}, {"a|b|c", "a", "b|c"}, {"a|", "a", ""},
      {"", "", ""},                      {"|x", "", "x"},       {"plain", "plain", ""},
  };
  for (const Case& c : cases) {
    const TextLines lines = SplitTextLines(c.text);
    EXPECT_EQ(lines.first_line, c.first) << c.text;
    EXPECT_EQ(lines.second_line, c.second) << c.text;
  }
}

TEST(MarkLineBreak, ReplacesOnlyTheFirstBar) {
  struct Case {
    const char* text;
    LineBreakMarkup markup;
    const char* marked;
  };
  using enum LineBreakMarkup;
  const Case cases[] = {
      {"Hello|World", kSub, "Hello[br]World"}, {"Hello|World", kSsa, "Hello/nWorld"},
      {"a|b|c", kZeg, "a\\nb|c"},              {"a|b", kHtml, "a<br>b"},
      {"", kSub, ""},                          {"no bar", kSsa, "no bar"},
  };
  for (const Case& c : cases) {
    const MarkedText marked = MarkLineBreak(c.text, c.markup);
    EXPECT_EQ(std::string(marked.before_break) + std::string(marked.line_break) +
                  std::string(marked.after_break),
              c.marked)
        << c.text << " " << static_cast<int>(c.markup);
  }
}

// The writers put the pieces out as they are: the longest text a cue line can
// hold still fits in 255 characters once its bar is marked.
TEST(MarkLineBreak, TheLongestCueTextMarkedStillFits) {
  const std::string line = "{}{}" + std::string(250, 'x') + "|";
  const Cue cue = ParseCue(line);
  const MarkedText marked = MarkLineBreak(cue.text, LineBreakMarkup::kSub);
  EXPECT_EQ(marked.before_break.size() + marked.line_break.size() + marked.after_break.size(), 254u);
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

// Shared out in chunks, the file gives the same answer wherever the chunk
// bounds fall: inside a CR LF, on a Ctrl-Z, inside a long line, in a byte order
// mark, on the first byte of the last line.
TEST_F(IsMicroDvdFileTest, ChunksSideBySideGiveTheSameAnswer) {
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
    WriteFileBytes(folder_.File("in.sub"), c.bytes);
    for (std::size_t chunk_bytes = 1; chunk_bytes <= 40; ++chunk_bytes) {
      const ChunkSettings chunking{.chunk_bytes = chunk_bytes, .workers = 1 + static_cast<unsigned>(chunk_bytes % 3)};
      EXPECT_EQ(IsMicroDvdFile(InputFile(folder_.File("in.sub")), chunking), c.expected)
          << "chunks of " << chunk_bytes << " of \"" << c.bytes << '"';
    }
  }
}

TEST_F(IsMicroDvdFileTest, MissingFileIsARuntimeError) {
  try {
    IsMicroDvdFile(InputFile(folder_.File("missing.sub")));
    FAIL() << "expected a run-time error";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.Number(), 2);
  }
}
