#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/rivlet_process.h"

// Command-line arguments as "[first][second]", for failure messages.
template <typename Arguments>
std::string Shown(const Arguments& arguments) {
  std::string shown;
  for (const auto& argument : arguments) shown.append("[").append(argument).append("]");
  return shown;
}

// Runs the rivlet binary in folder with input on its standard input (a pipe
// that is closed after the last byte) and its standard output and standard
// error on pipes. path_variable, when given, replaces PATH for the run.
ProgramRun RunRivlet(const std::filesystem::path& folder, std::string_view input,
                     const std::string* path_variable = nullptr);

// The same with the given command-line arguments (after the program name).
ProgramRun RunRivletWithArguments(const std::filesystem::path& folder,
                                  const std::vector<std::string>& arguments,
                                  std::string_view input = {});

// Runs the rivlet binary in folder with the arguments, expects it to succeed
// without a message, and gives the bytes of the output file it wrote there.
std::string ConvertedInFolder(const std::filesystem::path& folder,
                              const std::vector<std::string>& arguments,
                              const std::string& output_name);

// The same in a folder of its own that holds only the input, written as
// input_name, converted with the arguments and "-o out".
std::string ConvertedAlone(const std::string& input_name, const std::string& input,
                           std::vector<std::string> arguments, const std::string& output_name);
