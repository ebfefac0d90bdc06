#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/version.h"
#include "formats/output_format.h"

// What a command line asks the program to do.
enum class CommandRequest { kConvert, kShowHelp, kShowVersion, kListFormats, kUsageError };

// A command line taken apart. Values are kept as given; only the format is
// looked up, and the combination of options is checked.
struct CommandLine {
  CommandRequest request = CommandRequest::kConvert;
  // Why the command line cannot be used (kUsageError only).
  std::string usage_problem;
  const OutputFormat* format = nullptr;
  std::optional<std::string> frame_rate_text;
  std::optional<std::string> output_base_name;
  std::optional<std::string> output_folder;
  std::optional<std::string> template_file_name;
  std::optional<std::string> time_structure;
  std::optional<std::string> new_line_token;
  std::vector<std::string> input_file_names;
};

// GNU style: "--name=value" or "--name value", "-xvalue" or "-x value", flags
// bundled as "-hV", options and inputs in any order, "--" ends the options.
// --help, --version and --list-formats take effect where they stand: what
// follows them is not looked at. arguments leaves out the program name.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// Whether the chosen conversion renders times: a format that needs the rate
// only for clock times does when given a time structure.
bool NeedsFrameRate(const CommandLine& command_line);

inline constexpr std::string_view kUsageLine = "Usage: rivlet [OPTIONS] INPUT...";
// The format table as lines of number, name, label and extension in aligned columns.
std::string FormatListText();
// Options, naming rules, exit status and the format list.
std::string HelpText();
