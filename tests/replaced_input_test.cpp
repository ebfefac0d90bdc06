#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

// Several MB of cues, so that the conversion shares the input out among worker
// threads (where the machine has more than one) and the shape test reads it in
// stretches side by side.
std::string ManyCues(int count, std::string_view text) {
  std::string cues;
  for (int cue = 0; cue < count; ++cue) {
    const std::string frame = std::to_string(cue * 10);
    cues += "{" + frame + "}{" + frame + "5}" + std::string(text) + " " + std::to_string(cue) +
            "|second line\r\n";
  }
  return cues;
}

}  // namespace

// Editors save by writing a new file and renaming it over the old name. Saved
// over and over while it is converted, the input gives the conversion of one
// file or of the other, never a mixture of both.
TEST(ReplacedInput, AnInputSavedOverDuringTheConversionIsNeverMixed) {
  TempFolder folder;
  WriteFileBytes(folder.File("original.sub"), ManyCues(150000, "Original cue"));
  WriteFileBytes(folder.File("saved.sub"), ManyCues(130000, "Saved over it"));
  const std::vector<std::string> formats = {"srt", "ssa"};
  std::vector<std::string> originals;
  std::vector<std::string> saved;
  for (const std::string& format : formats) {
    for (const char* name : {"original", "saved"}) {
      const ProgramRun run = RunRivletWithArguments(
          folder.Path(), {"-f", format, "-r", "25", "-o", name, std::string(name) + ".sub"});
      ASSERT_EQ(run.exit_code, 0) << run.errors;
    }
    const std::string extension = format == "srt" ? ".srt" : ".ssa";
    originals.push_back(ReadFileBytes(folder.File("original" + extension)));
    saved.push_back(ReadFileBytes(folder.File("saved" + extension)));
  }
  const std::string input = folder.File("input.sub");
  const std::string next = folder.File("next.sub");
  const auto save_over_input = [&](const char* source) {
    std::remove(next.c_str());
    ASSERT_EQ(link(folder.File(source).c_str(), next.c_str()), 0);
    ASSERT_EQ(std::rename(next.c_str(), input.c_str()), 0);
  };
  for (int run_number = 0; run_number < 6; ++run_number) {
    SCOPED_TRACE(run_number);
    const std::size_t format = run_number % formats.size();
    save_over_input("original.sub");
    std::atomic<bool> converted = false;
    std::thread editor([&] {
      for (int save = 0; !converted; ++save) {
        save_over_input(save % 2 == 0 ? "saved.sub" : "original.sub");
      }
    });
    const ProgramRun run = RunRivletWithArguments(
        folder.Path(), {"-f", formats[format], "-r", "25", "-o", "output", "input.sub"});
    converted = true;
    editor.join();
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    const std::string output =
        ReadFileBytes(folder.File(format == 0 ? "output.srt" : "output.ssa"));
    EXPECT_TRUE(output == originals[format] || output == saved[format])
        << "a mixture of " << output.size() << " bytes";
  }
}
