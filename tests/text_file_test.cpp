#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/input_file.h"
#include "platform/refusal.h"
#include "platform/runtime_error.h"
#include "platform/text_buffer.h"
#include "platform/text_file_reader.h"
#include "platform/text_file_writer.h"
#include "support/temp_folder.h"

namespace {

// The lines as ReadLine gives them. ReadLineView must give the same lines, each
// still intact after the AtEnd() that follows its read, as the conversion loop uses it.
std::vector<std::string> ReadAllLines(std::string_view bytes) {
  TempFolder folder;
  WriteFileBytes(folder.File("in.txt"), bytes);
  std::vector<std::string> lines;
  {
    TextFileReader reader(folder.File("in.txt"));
    ShortString line;
    reader.ReadLine(line);
    lines.push_back(line.ToString());
    while (!reader.AtEnd()) {
      reader.ReadLine(line);
      lines.push_back(line.ToString());
    }
  }
  std::vector<std::string> viewed_lines;
  {
    TextFileReader reader(folder.File("in.txt"));
    std::string_view line = reader.ReadLineView();
    while (!reader.AtEnd()) {
      viewed_lines.emplace_back(line);
      line = reader.ReadLineView();
    }
    viewed_lines.emplace_back(line);
  }
  EXPECT_EQ(viewed_lines, lines);
  return lines;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(TextFileReader, LineEndsAndEndOfInput) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"CR", "a\rb\r", {"a", "b"}},
      {"bare LF", "a\nb\n", {"a", "b"}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"no final line end", "a\r\nb", {"a", "b"}},
      {"empty file", "", {""}},
      {"only a line end", "\r\n", {""}},
      {"last line empty", "a\r\n\r\n", {"a", ""}},
      {"Ctrl-Z ends the input", std::string("a\r\nb\x1A" "c\r\nd"), {"a", "b"}},
      {"Ctrl-Z right after a line end", std::string("a\r\n\x1A" "junk"), {"a"}},
      {"Ctrl-Z first", std::string("\x1A" "a"), {""}},
      {"byte order mark skipped", "\xEF\xBB\xBF" "a\r\nb", {"a", "b"}},
      {"byte order mark only", "\xEF\xBB\xBF", {""}},
      {"mark later is text", "a\r\n\xEF\xBB\xBF" "b", {"a", "\xEF\xBB\xBF" "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAllLines(c.bytes), c.lines) << c.name;
}

TEST(TextFileReader, LongLinesKeepTheirFirst255Characters) {
  const std::string long_line = std::string(255, 'a') + std::string(1000, 'b');
  EXPECT_EQ(ReadAllLines(long_line + "\r\nnext"), (Lines{std::string(255, 'a'), "next"}));
  // Longer than the read buffer, with no line end at all.
  const std::string huge(3 << 20, 'x');
  EXPECT_EQ(ReadAllLines(huge), (Lines{std::string(255, 'x')}));
}

TEST(TextFileReader, CrLfSplitAcrossBufferRefill) {
  // The reader's buffer is 64 KiB; put the CR as the last byte of a buffer of
  // any likely size, with short lines before it so that reading reaches it
  // line by line.
  for (std::size_t buffer_size = 1 << 14; buffer_size <= 1 << 18; buffer_size *= 2) {
    std::string bytes;
    std::size_t line_count = 0;
    while (bytes.size() + 100 < buffer_size - 1) {
      bytes += std::string(97, 'a') + "\r\n";
      ++line_count;
    }
    bytes += std::string(buffer_size - 1 - bytes.size(), 'z');
    const Lines lines = ReadAllLines(bytes + "\r\nb");
    ASSERT_EQ(lines.size(), line_count + 2) << buffer_size;
    EXPECT_EQ(lines[line_count].size(), buffer_size - 1 - line_count * 99) << buffer_size;
    EXPECT_EQ(lines.back(), "b") << buffer_size;
  }
}

TEST(TextFileReader, LinesEndingAtAndBeforeABufferEnd) {
  // A line view must not be refilled away: end a line with its LF on the last
  // byte of a buffer of any likely size, and on each of the three before it.
  for (std::size_t buffer_size = 1 << 14; buffer_size <= 1 << 18; buffer_size *= 2) {
    for (std::size_t short_of_end = 0; short_of_end < 4; ++short_of_end) {
      std::string bytes;
      Lines expected;
      while (bytes.size() + 200 < buffer_size) {
        bytes += std::string(97, 'a') + "\r\n";
        expected.push_back(std::string(97, 'a'));
      }
      const std::string filler(buffer_size - short_of_end - bytes.size() - 2, 'z');
      bytes += filler + "\r\n";
      expected.push_back(filler);
      // A full next block, so that a refill would overwrite every byte of the view.
      while (bytes.size() < 2 * buffer_size) {
        bytes += std::string(97, 'b') + "\r\n";
        expected.push_back(std::string(97, 'b'));
      }
      bytes += "last";
      expected.push_back("last");
      EXPECT_EQ(ReadAllLines(bytes), expected) << buffer_size << " " << short_of_end;
    }
  }
}

TEST(TextFileReader, ControlCharactersInsideLinesStayText) {
  // Tabs and other control bytes share the fast scan's first test with the
  // line ends; put them, and the line ends, at every offset of a 16-byte block.
  const std::string controls = std::string("\t\x01\x1B\x1F\x7F\x80\xFF", 7);
  for (std::size_t offset = 0; offset < 40; ++offset) {
    const std::string first = std::string(offset, 'x') + controls + "y";
    const std::string second = controls + std::string(offset, 'w');
    EXPECT_EQ(ReadAllLines(first + "\r\n" + second + "\n" + first + "\r" + second),
              (Lines{first, second, first, second}))
        << offset;
  }
}

// The wide search for a line stop, noting a byte besides, finds and notes
// what the byte by byte one does, in stretches of every length with a stop, a control that
// is none, a byte past 0x7F or the byte besides at every position, alone or
// with another.
TEST(TextFileReader, TheWideLineStopSearchAgreesWithThePlainOne) {
  const char bytes[] = {'\r', '\n', '\x1a', '\t', '\x1f', '\x01', '\x80', '\xff', ' ', 'a', '|'};
  for (const char also : {'\r', '|', '\x80'}) {
    for (std::size_t length = 0; length <= 140; ++length) {
      for (std::size_t at = 0; at < std::max<std::size_t>(length, 1); ++at) {
        for (const char byte : bytes) {
          for (const char other : bytes) {
            std::string text(length, 'x');
            if (length > 0) text[at] = byte;
            if (length > 0) text[(at * 7 + 3) % length] = other;
            const char* const from = text.data();
            const char* const to = from + text.size();
            const char* wide_note = nullptr;
            const char* plain_note = nullptr;
            ASSERT_EQ(TextFileReader::FindLineStopNoting(from, to, also, wide_note) - from,
                      TextFileReader::FindLineStopNotingPlain(from, to, also, plain_note) - from)
                << length << " bytes, " << static_cast<int>(byte) << " at " << at << ", "
                << static_cast<int>(other) << ", also " << static_cast<int>(also);
            ASSERT_EQ(wide_note, plain_note)
                << length << " bytes, " << static_cast<int>(byte) << " at " << at << ", "
                << static_cast<int>(other) << ", also " << static_cast<int>(also);
          }
        }
      }
    }
  }
}

// Editors save by writing a new file and renaming it over the name. Readers of
// a file opened before keep reading what was opened, each at its own place,
// even one that starts after the rename.
TEST(TextFileReader, ReadersOfAnOpenFileKeepItsBytesWhenAnotherIsRenamedOverTheName) {
  TempFolder folder;
  // Many blocks, so that most of it is read after the rename.
  std::vector<std::string> lines;
  std::string original;
  for (int number = 0; number < 40000; ++number) {
    lines.push_back("{" + std::to_string(number) + "}{1}original");
    original += lines.back() + "\r\n";
  }
  WriteFileBytes(folder.File("in.sub"), original);
  const InputFile input(folder.File("in.sub"));
  TextFileReader from_start(input);
  ShortString line;
  from_start.ReadLine(line);
  EXPECT_EQ(line, lines[0]);

  WriteFileBytes(folder.File("saved.sub"), std::string(original.size(), 'n') + "\r\nmore");
  std::filesystem::rename(folder.File("saved.sub"), folder.File("in.sub"));
  TextFileReader from_middle(input);
  const std::size_t middle = lines.size() / 2;
  for (std::size_t number = 0; number < middle; ++number) from_middle.ReadLineView();
  EXPECT_EQ(input.Size(), original.size());

  // In turns, so that a reader that moved a shared file position would show.
  for (std::size_t number = 1; number < lines.size(); ++number) {
    ASSERT_FALSE(from_start.AtEnd()) << number;
    from_start.ReadLine(line);
    ASSERT_EQ(line, lines[number]);
    if (middle + number <= lines.size()) {
      ASSERT_FALSE(from_middle.AtEnd()) << number;
      from_middle.ReadLine(line);
      ASSERT_EQ(line, lines[middle + number - 1]);
    }
  }
  EXPECT_TRUE(from_middle.AtEnd());
  from_start.ReadLine(line);
  EXPECT_EQ(line, "");
  EXPECT_TRUE(from_start.AtEnd());
}

// As a pipe gives them: a few bytes at a time.
class PiecesStream final : public ByteStream {
 public:
  explicit PiecesStream(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t count = std::min({size, std::size_t{1000}, bytes_.size() - at_});
    std::copy_n(bytes_.data() + at_, count, buffer);
    at_ += count;
    return count;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// A stream is read again at will in the start it keeps, once in order past
// it, and a reader that goes back there is refused, never given other bytes.
TEST(InputFile, AStreamIsReadAgainInTheStartItKeepsAndOnceBeyondIt) {
  std::vector<std::string> lines;
  std::string bytes;
  for (int number = 0; number < 20000; ++number) {
    lines.push_back("{" + std::to_string(number) + "}{1}line");
    bytes += lines.back() + "\r\n";
  }
  ASSERT_GT(bytes.size(), InputFile::kKeptStreamBytes);
  const InputFile input(std::make_unique<PiecesStream>(bytes), "stream");
  ASSERT_TRUE(input.IsStream());
  ShortString line;
  TextFileReader first_line(input);
  first_line.ReadLine(line);
  EXPECT_EQ(line, lines[0]);
  TextFileReader all(input);
  for (const std::string& expected : lines) {
    all.ReadLine(line);
    ASSERT_EQ(line, expected);
  }
  EXPECT_TRUE(all.AtEnd());
  TextFileReader again(input);
  again.ReadLine(line);
  EXPECT_EQ(line, lines[0]);
  try {
    while (!again.AtEnd()) again.ReadLine(line);
    ADD_FAILURE() << "read past the kept start again";
  } catch (const Refusal& refusal) {
    EXPECT_EQ(refusal.Message(), "stream: a stream cannot be read again past its first 64 KiB");
  }
}

TEST(TextFileWriter, WritesCrLfLinesAndNumbers) {
  TempFolder folder;
  const std::string path = folder.File("out.txt");
  {
    TextFileWriter writer(path);
    writer.Line("a", 'b', std::string_view("c"), 42, -7L);
    writer.Line();
    writer.Write("tail");
    writer.Close();
  }
  EXPECT_EQ(ReadFileBytes(path), "abc42-7\r\n\r\ntail");
}

// Numbers below 10^8 are written eight digits at once, the rest of 32 bits two
// digits a step, the others by the library: all give the plain decimal, at
// every change of digit count too.
TEST(TextBuffer, NumbersAreWrittenInDecimal) {
  std::vector<std::uint64_t> values = {0, UINT32_MAX, std::uint64_t{UINT32_MAX} + 1, UINT64_MAX};
  for (std::uint64_t power = 1; power <= UINT64_MAX / 10; power *= 10) {
    values.insert(values.end(), {power - 1, power, power * 10 - 1});
  }
  TextBlock block(1 << 16);
  std::string expected;
  for (const std::uint64_t value : values) {
    block.Line(value, ' ', static_cast<std::int64_t>(value));
    expected += std::to_string(value) + ' ' + std::to_string(static_cast<std::int64_t>(value)) +
                "\r\n";
  }
  block.Line(std::int32_t{-1}, ' ', INT64_MIN, ' ', 7u);
  expected += "-1 " + std::to_string(INT64_MIN) + " 7\r\n";
  EXPECT_EQ(block.Text(), expected);
}

TEST(TextFileWriter, TextLargerThanTheBufferArrivesWhole) {
  TempFolder folder;
  const std::string path = folder.File("out.txt");
  const std::string big(3 * (1 << 20) + 17, 'q');
  {
    TextFileWriter writer(path);
    writer.Write("<");
    writer.Write(big);
    writer.Line(">");
    writer.Close();
  }
  EXPECT_EQ(ReadFileBytes(path), "<" + big + ">\r\n");
}

// Joined texts, the empty ones after the first left out or not, in a call
// that fits the buffer and in one larger than it.
TEST(TextFileWriter, JoinedTextsLeaveOutEmptyTextsAfterTheFirstWhereAsked) {
  TempFolder folder;
  const std::string path = folder.File("out.txt");
  // Sizes of which one or two fill more than half the buffer, or more than all of it.
  for (const std::size_t size :
       {std::size_t{5}, std::size_t{600000}, std::size_t{3 * (1 << 20) + 17}}) {
    const std::string big(size, 'q');
    const std::string_view texts[] = {"", "a", "", big, ""};
    const std::string_view pair[] = {big, ""};
    {
      TextFileWriter writer(path);
      writer.Line(JoinedTexts{texts, "|", true});
      writer.Line(JoinedTexts{texts, "|"});
      writer.Line(JoinedTexts{pair, "|", true});
      writer.Line(JoinedTexts{std::span(pair, 1), "|"});
      writer.Close();
    }
    EXPECT_EQ(ReadFileBytes(path), "|a|" + big + "\r\n|a||" + big + "|\r\n" + big + "\r\n" +
                                       big + "\r\n")
        << size;
  }
}

// Full buffers go out one after the other: the file holds every line once, in
// order, also where the writer is dropped unclosed while writing in place (a
// file with a second hard link is written in place).
TEST(TextFileWriter, ManyBuffersArriveInOrder) {
  TempFolder folder;
  std::string expected;
  for (int line = 0; line < 400000; ++line) expected += std::to_string(line) + " text\r\n";
  expected += "          0123456789";
  for (const bool closed : {true, false}) {
    const std::string path = folder.File(closed ? "closed.txt" : "dropped.txt");
    if (!closed) {
      WriteFileBytes(path, "earlier");
      std::filesystem::create_hard_link(path, folder.File("dropped link.txt"));
    }
    {
      TextFileWriter writer(path);
      for (int line = 0; line < 400000; ++line) writer.Line(line, " text");
      writer.Write(std::string(10, ' '));
      writer.Write(std::string_view("0123456789"));
      if (closed) writer.Close();
    }
    EXPECT_EQ(ReadFileBytes(path), expected) << (closed ? "closed" : "dropped");
  }
}

// A file of many buffers ends at its last byte, whether it is new, replaces a
// longer file or is converted into an encoding of more bytes than its text.
TEST(TextFileWriter, AFileOfManyBuffersEndsAtItsLastByte) {
  TempFolder folder;
  std::string text;
  for (int line = 0; line < 300000; ++line) text += std::to_string(line) + " text\r\n";
  std::string utf16;
  for (const char c : text) utf16 += std::string{c, '\0'};
  WriteFileBytes(folder.File("longer.txt"), std::string(3 * text.size(), 'e'));
  struct Case {
    std::string name;
    std::string encoding;
    std::string expected;
  };
  for (const Case& file : {Case{"new.txt", "", text}, Case{"longer.txt", "", text},
                           Case{"utf16.txt", "UTF-16LE", utf16}}) {
    {
      TextFileWriter writer(folder.File(file.name), {}, file.encoding);
      for (int line = 0; line < 300000; ++line) writer.Line(line, " text");
      writer.Close();
    }
    EXPECT_EQ(ReadFileBytes(folder.File(file.name)), file.expected) << file.name;
  }
}

// Unclosed, a writer that replaces a file leaves it as it was and nothing beside it.
TEST(TextFileWriter, DroppedUnclosedTheEarlierFileStays) {
  TempFolder folder;
  WriteFileBytes(folder.File("out.txt"), "earlier");
  for (const std::string name : {"out.txt", "new.txt"}) {
    TextFileWriter writer(folder.File(name));
    for (int line = 0; line < 400000; ++line) writer.Line(line, " text");
  }
  EXPECT_EQ(ReadFileBytes(folder.File("out.txt")), "earlier");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    names.push_back(entry.path().filename());
  }
  EXPECT_EQ(names, std::vector<std::string>{"out.txt"});
}

TEST(TextFileErrors, NumbersFollowTheCause) {
  TempFolder folder;
  const auto number_of = [](auto&& action) {
    try {
      action();
    } catch (const RuntimeError& error) {
      return error.Number();
    }
    return 0;
  };
  EXPECT_EQ(number_of([&] { TextFileReader r(folder.File("missing")); }), 2);
  EXPECT_EQ(number_of([&] { TextFileReader r(folder.File("no/such/dir/x")); }), 3);
  EXPECT_EQ(number_of([&] { TextFileWriter w(folder.File("no/such/dir/x")); }), 3);
  EXPECT_EQ(number_of([&] { TextFileWriter w(folder.Path().string()); }), 5);
  EXPECT_EQ(number_of([&] { TextFileReader r(folder.Path().string()); }), 5);
  EXPECT_EQ(number_of([&] {
              TextFileWriter w("/dev/full");
              w.Line("x");
              w.Close();
            }),
            101);
}
