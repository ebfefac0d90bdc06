#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/version.h"
#include "formats/formats.h"
#include "pipeline/reading_rules.h"

// The name that stands for standard input, and for standard output after -o.
inline constexpr std::string_view kStandardStreamName = "-";

// What a command line asks the program to do.
enum class CommandRequest { kConvert, kShowHelp, kShowVersion, kListFormats, kUsageError };

// A command line taken apart. Values are kept as given; only the format is
// looked up, and the combination of options is checked.
struct CommandLine {
  CommandRequest request = CommandRequest::kConvert;
  // Why the command line cannot be used (kUsageError only).
  std::string usage_problem;
  const Format* format = nullptr;
  std::optional<std::string> frame_rate_text;
  std::optional<std::string> output_base_name;
  std::optional<std::string> output_folder;
  std::optional<std::string> template_file_name;
  std::optional<std::string> time_structure;
  std::optional<std::string> new_line_token;
  std::vector<std::string> input_file_names;
  // Output as today's players want it: --clean, or a format that only batch
  // mode offers.
  bool clean = false;
  // --styles as given; otherwise translate when clean, else keep.
  StyleCodes styles = StyleCodes::kKeep;
  // An encoding name that iconv knows, or "auto" to detect it: as given,
  // otherwise auto when clean.
  std::optional<std::string> from_encoding;
  std::optional<std::string> to_encoding;
  // --shift in milliseconds, halves of a millisecond away from zero.
  std::optional<std::int64_t> shift_milliseconds;
  // --to-fps, a usable frame rate.
  std::optional<double> output_frame_rate;
  // --from: the input format forced; null: each input's is detected from its content.
  const Format* input_format = nullptr;
};

// GNU style: "--name=value" or "--name value", "-xvalue" or "-x value", flags
// bundled as "-hV", options and inputs in any order, "--" ends the options.
// --help, --version and --list-formats take effect where they stand: what
// follows them is not looked at. arguments leaves out the program name.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// Whether the chosen conversion needs the input's frame rate (-r, or the
// input's frame-rate line): to render times (a format that needs the rate only
// for clock times does when given a time structure), or to move or re-rate the
// frames of a format that writes frame numbers.
bool NeedsFrameRate(const CommandLine& command_line);

// --shift's TIME: seconds with an optional sign and decimals ("-1.5"), or
// [-]hh:mm:ss[.mmm]; in milliseconds, halves away from zero.
std::optional<std::int64_t> ParseShift(std::string_view text);

inline constexpr std::string_view kUsageLine = "Usage: rivlet [OPTIONS] INPUT...";
// The format table as lines of number, name, label and extension in aligned columns.
std::string FormatListText();
// Options, naming rules, exit status and the format list.
std::string HelpText();
