// Cases that the fuzz targets under fuzz/ turned up, kept as ordinary tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_file_reader.h"
#include "support/temp_folder.h"

namespace {

using Lines = std::vector<std::string>;

Lines ReadLinesAsWritersDo(const std::string& path) {
  TextFileReader reader(path);
  Lines lines;
  ShortString line;
  reader.ReadLine(line);
  while (!reader.AtEnd()) {
    lines.push_back(line.ToString());
    reader.ReadLine(line);
  }
  lines.push_back(line.ToString());
  return lines;
}

}  // namespace

// Found as "a\r\n0" behind a first line of 262141 characters: the CR LF ended
// two bytes before a block boundary and the reader gave one line too many. Every
// kind of line end is tried at each offset around the boundaries of the read
// blocks (64 KiB and 256 KiB, so a change of block size keeps them covered).
TEST(TextFileReaderBlocks, LineEndsAtEveryOffsetAroundABlockBoundary) {
  const std::string first_line(255, 'x');
  struct Case {
    const char* name;
    std::string line_end;
    Lines lines;
  };
  const Case cases[] = {
      {"CR LF", "\r\n", {first_line, "0"}},
      {"CR", "\r", {first_line, "0"}},
      {"LF", "\n", {first_line, "0"}},
      {"LF CR", "\n\r", {first_line, "", "0"}},
      {"CR CR LF", "\r\r\n", {first_line, "", "0"}},
      {"Ctrl-Z", "\x1A", {first_line}},
  };
  TempFolder folder;
  const std::string path = folder.File("in.sub");
  for (const std::size_t boundary : {std::size_t{1} << 16, std::size_t{1} << 18}) {
    for (std::size_t before = 0; before <= 5; ++before) {
      for (const Case& c : cases) {
        WriteFileBytes(path, std::string(boundary - before, 'x') + c.line_end + "0");
        EXPECT_EQ(ReadLinesAsWritersDo(path), c.lines)
            << c.name << " starting " << before << " bytes before " << boundary;
      }
    }
  }
}
