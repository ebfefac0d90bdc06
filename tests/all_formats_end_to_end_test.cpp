#include <gtest/gtest.h>

#include <string>

#include "formats/convert.h"
#include "formats/formats.h"
#include "support/program_run.h"
#include "support/temp_folder.h"
#include "support/writer_output.h"

// Every menu entry, reached by moving the bar, converts the shipped sample through
// the real binary into the file its row names, with the bytes of its writer.
TEST(AllFormatsEndToEnd, EveryMenuEntryConvertsTheSample) {
  const auto formats = MenuFormats();
  ASSERT_EQ(formats.size(), 22u);
  for (std::size_t entry = 0; entry < formats.size(); ++entry) {
    const Format& format = *formats[entry];
    TempFolder folder;
    WriteFileBytes(folder.File("sample.sub"), SampleBytes());
    std::string keys = "sample.sub\r23.976\rout\r" + std::string(entry, 'P') + "s";
    const bool is_custom = entry + 1 == formats.size();
    if (is_custom) keys += "y#Head\rBEGIN\r<START> <END> <TEXT>\rEND\rthh:mm:ss,mss\r / \r";
    const ProgramRun run = RunRivlet(folder.Path(), keys);
    EXPECT_EQ(run.exit_code, 0) << format.label << "\n" << run.output << run.errors;
    const std::string output_name = "out" + std::string(format.extension);
    EXPECT_NE(run.output.find(output_name), std::string::npos) << format.label;
    const std::string written = ReadFileBytes(folder.File(output_name));
    if (is_custom) {
      EXPECT_TRUE(written.starts_with("#Head\r\n00:00:01,040 00:00:04,170 Good evening"))
          << written;
    } else {
      EXPECT_EQ(written, ConvertWith(format.label, SampleBytes(), 23.976)) << format.label;
    }
  }
}
