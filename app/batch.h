#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/command_line.h"

// The program run with arguments: parses them and converts every input, or
// shows what was asked for. Standard output gets only the help, the version and
// the format list; every failure is one line on standard error. The console is
// never used, so the terminal is left as it is. Returns the exit code: 0 when
// all went well, 2 for a usage error, otherwise the code of the first failure.
int RunBatch(std::span<const std::string_view> arguments);

// The output's file name of one input: -o FILE as given where FILE has an
// extension; otherwise its base name below with the format's extension.
std::string OutputFileNameFor(std::string_view input_file_name, const CommandLine& command_line,
                              std::string_view extension);

// The output name of one input before the format's extension: -o as given;
// otherwise the input's file name without its last extension, in the -d folder
// or else where the input is.
std::string OutputBaseNameFor(std::string_view input_file_name, const CommandLine& command_line);
