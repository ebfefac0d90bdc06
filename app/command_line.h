#pragma once

#include <rivlet/options.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/version.h"

// The name that stands for standard input, and for standard output after -o.
inline constexpr std::string_view kStandardStreamName = "-";

// What a command line asks the program to do.
enum class CommandRequest { kConvert, kShowHelp, kShowVersion, kListFormats, kUsageError };

// A command line taken apart. The options are checked, and the combination of
// them; the frame rate is kept as given, for the conversion to check.
struct CommandLine {
  CommandRequest request = CommandRequest::kConvert;
  // Why the command line cannot be used (kUsageError only).
  std::string usage_problem;
  // What every input is converted with: the format by its name; no legacy
  // output for a format that only batch mode offers; the styles translated
  // and the encoding detected unless given or legacy; with --in-place and no
  // -f, no format: each input is written in its own.
  rivlet::Options options;
  // --check: each input's problems reported, nothing written; in JSON lines
  // under --check-format json.
  bool check = false;
  // --join: the inputs, in order, as one subtitle into one output.
  bool join = false;
  bool check_as_json = false;
  std::optional<std::string> frame_rate_text;
  std::optional<std::string> output_base_name;
  std::optional<std::string> output_folder;
  std::vector<std::string> input_file_names;
};

// GNU style: "--name=value" or "--name value", "-xvalue" or "-x value", flags
// bundled as "-hV", options and inputs in any order, "--" ends the options.
// --help, --version and --list-formats take effect where they stand: what
// follows them is not looked at. arguments leaves out the program name.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// The extension of a file's name, from its last dot ("ep01.srt" gives ".srt");
// empty where the name has none (a leading dot starts a hidden name).
std::string_view ExtensionOf(std::string_view file_name);

inline constexpr std::string_view kUsageLine = "Usage: rivlet [OPTIONS] INPUT...";
// The format table as lines of number, name, label, extension and "read",
// "write" or "read,write", in aligned columns.
std::string FormatListText();
// Options, naming rules, exit status and the format list.
std::string HelpText();
