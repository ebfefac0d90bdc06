#include <gtest/gtest.h>

#include <string>

#include "formats/convert.h"
#include "formats/formats.h"
#include "formats/microdvd/microdvd_reader.h"
#include "pipeline/conversion.h"
#include "platform/refusal.h"
#include "support/temp_folder.h"

namespace {

// Converts input_bytes with the format's writer, the input's lines kept up to
// longest_line bytes; returns the bytes written.
std::string Convert(const Format& format, const std::string& input_bytes,
                    std::size_t longest_line) {
  TempFolder folder;
  WriteFileBytes(folder.File("in.sub"), input_bytes);
  const InputFile input(folder.File("in.sub"));
  Conversion conversion(input, ShortString(folder.File("out")), format.extension,
                        {.microdvd_rules = {.longest_line = longest_line}});
  conversion.ReadCuesWith(OpenMicroDvdReader);
  format.write(conversion, {25.0});
  conversion.Finish();
  return ReadFileBytes(folder.File("out") + std::string(format.extension));
}

}  // namespace

// No writer relies on a line of 255 bytes at most: where the reader keeps
// longer lines, each display line goes out whole. The reader's default keeps
// the dialogue's 255.
TEST(LongLines, PassWholeThroughEveryWriterWhenTheReaderKeepsThem) {
  const std::string first(3000, 'x');
  const std::string second(700, 'y');
  std::string input;
  for (int cue = 0; cue < 40; ++cue) {
    input += "{" + std::to_string(25 * cue) + "}{" + std::to_string(25 * cue + 20) + "}" + first +
             "|" + second + "\r\n";
  }
  for (const Format* listed : ListedFormats()) {
    const Format& format = *listed;
    // The custom format fills its template by its own rule, which cuts at 255.
    if (format.needs_template) continue;
    // A format of a fixed screen breaks a long line into rows and refuses a
    // cue that needs more than it has.
    if (format.most_rows != 0) {
      EXPECT_THROW(Convert(format, input, 1 << 16), Refusal) << format.name;
      continue;
    }
    // A format of its own encoding need not write the text as typed (EBU STL
    // cuts it into blocks); its own test reads long lines back.
    if (format.own_encoding) continue;
    const std::string whole = Convert(format, input, 1 << 16);
    EXPECT_NE(whole.find(first), std::string::npos) << format.name;
    EXPECT_NE(whole.find(second), std::string::npos) << format.name;
    const std::string cut = Convert(format, input, TextFileReader::kDialogueLineBytes);
    EXPECT_EQ(cut.find(std::string(256, 'x')), std::string::npos) << format.name;
    EXPECT_NE(cut.find(std::string(240, 'x')), std::string::npos) << format.name;
    EXPECT_EQ(cut.find("yyyy"), std::string::npos) << format.name;
  }
}
