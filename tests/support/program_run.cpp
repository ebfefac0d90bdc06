#include "support/program_run.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace {

ProgramRun RunToEnd(ProcessSetup setup, std::string_view input) {
  RivletProcess program(setup);
  program.Send(input);
  return program.Finish();
}

}  // namespace

ProgramRun RunRivlet(const std::filesystem::path& folder, std::string_view input,
                     const std::string* path_variable) {
  ProcessSetup setup{.folder = folder};
  if (path_variable != nullptr) setup.path_variable = *path_variable;
  return RunToEnd(setup, input);
}

ProgramRun RunRivletWithArguments(const std::filesystem::path& folder,
                                  const std::vector<std::string>& arguments,
                                  std::string_view input) {
  return RunToEnd({.folder = folder, .arguments = arguments}, input);
}

std::string ConvertedInFolder(const std::filesystem::path& folder,
                              const std::vector<std::string>& arguments,
                              const std::string& output_name) {
  const ProgramRun run = RunRivletWithArguments(folder, arguments);
  // These expectations do not stop the function: after a failed run it still tries the read, which
  // throws when the file cannot be opened.
  EXPECT_EQ(run.exit_code, 0) << Shown(arguments) << run.errors;
  EXPECT_EQ(run.errors, "") << Shown(arguments);
  return ReadFileBytes((folder / output_name).string());
}

std::string ConvertedAlone(const std::string& input_name, const std::string& input,
                           std::vector<std::string> arguments, const std::string& output_name) {
  TempFolder folder;
  WriteFileBytes(folder.File(input_name), input);
  arguments.insert(arguments.end(), {"-o", "out", input_name});
  return ConvertedInFolder(folder.Path(), arguments, output_name);
}
