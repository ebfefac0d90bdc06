#include "app/command_line.h"

#include <rivlet/error.h>
#include <rivlet/formats.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace {

enum class OptionId {
  kFormat,
  kFrameRate,
  kOutput,
  kOutputFolder,
  kTemplate,
  kTimeStructure,
  kNewLine,
  kClean,
  kLegacy,
  kStyles,
  kFromEncoding,
  kToEncoding,
  kShift,
  kToFrameRate,
  kFrom,
  // An option of the stages, set by its long name.
  kStage,
  kCheck,
  kCheckFormat,
  kJoin,
  kHelp,
  kVersion,
  kListFormats,
  kNoClobber,
  kInPlace,
};

struct KnownOption {
  char short_name;  // '\0' when there is only the long name
  std::string_view long_name;
  bool takes_value;
  OptionId id;
};

constexpr KnownOption kOptions[] = {
    {'f', "format", true, OptionId::kFormat},
    {'r', "fps", true, OptionId::kFrameRate},
    {'o', "output", true, OptionId::kOutput},
    {'d', "output-dir", true, OptionId::kOutputFolder},
    {'\0', "template", true, OptionId::kTemplate},
    {'\0', "time-structure", true, OptionId::kTimeStructure},
    {'\0', "newline", true, OptionId::kNewLine},
    {'\0', "clean", false, OptionId::kClean},
    {'\0', "legacy", false, OptionId::kLegacy},
    {'\0', "styles", true, OptionId::kStyles},
    {'\0', "from-encoding", true, OptionId::kFromEncoding},
    {'\0', "to-encoding", true, OptionId::kToEncoding},
    {'\0', "shift", true, OptionId::kShift},
    {'\0', "to-fps", true, OptionId::kToFrameRate},
    {'\0', "from", true, OptionId::kFrom},
    {'\0', "change-fps", true, OptionId::kStage},
    {'\0', "sync", true, OptionId::kStage},
    {'\0', "remove-hi", false, OptionId::kStage},
    {'\0', "merge-same", false, OptionId::kStage},
    {'\0', "merge-gap", true, OptionId::kStage},
    {'\0', "max-line-length", true, OptionId::kStage},
    {'\0', "fix-overlaps", false, OptionId::kStage},
    {'\0', "min-gap", true, OptionId::kStage},
    {'\0', "min-duration", true, OptionId::kStage},
    {'\0', "max-duration", true, OptionId::kStage},
    {'\0', "max-cps", true, OptionId::kStage},
    {'\0', "max-lines", true, OptionId::kStage},
    {'\0', "check", false, OptionId::kCheck},
    {'\0', "join", false, OptionId::kJoin},
    {'\0', "join-offset", true, OptionId::kStage},
    {'\0', "check-format", true, OptionId::kCheckFormat},
    {'h', "help", false, OptionId::kHelp},
    {'V', "version", false, OptionId::kVersion},
    {'\0', "list-formats", false, OptionId::kListFormats},
    {'n', "no-clobber", false, OptionId::kNoClobber},
    {'\0', "in-place", false, OptionId::kInPlace},
};

const KnownOption* FindLongOption(std::string_view name) {
  for (const KnownOption& option : kOptions) {
    if (option.long_name == name) return &option;
  }
  return nullptr;
}

const KnownOption* FindShortOption(char name) {
  for (const KnownOption& option : kOptions) {
    if (option.short_name != '\0' && option.short_name == name) return &option;
  }
  return nullptr;
}

// How an option was written, for messages: "-f" or "--format".
std::string Spelling(const KnownOption& option, bool written_long) {
  if (written_long) return "--" + std::string(option.long_name);
  return std::string("-") + option.short_name;
}

CommandLine UsageError(std::string problem) {
  CommandLine refused;
  refused.request = CommandRequest::kUsageError;
  refused.usage_problem = std::move(problem);
  return refused;
}

// "the custom format": those that take a template, by name.
std::string TemplateFormatsText() {
  std::string names;
  for (const rivlet::Format& format : rivlet::formats()) {
    if (!format.needs_template) continue;
    if (!names.empty()) names += " and ";
    names += format.name;
  }
  return "the " + names + " format";
}

// Option values that are checked once the whole command line is read: the last
// of each counts, and a request such as --help after a bad one still works.
struct UncheckedValues {
  std::optional<std::string> format;
  std::optional<std::string> styles;
  std::optional<std::string> from_encoding;
  std::optional<std::string> to_encoding;
  std::optional<std::string> shift;
  std::optional<std::string> output_frame_rate;
  std::optional<std::string> input_format;
  // The stages' options by long name, in the order given.
  std::vector<std::pair<std::string_view, std::string>> stage_values;
  std::optional<std::string> check_format;
};

// Stores the option; true when it is a request that ends the parse.
bool ApplyOption(const KnownOption& option, std::string_view value, CommandLine& command_line,
                 UncheckedValues& unchecked) {
  rivlet::Options& options = command_line.options;
  switch (option.id) {
    case OptionId::kFormat: unchecked.format = std::string(value); return false;
    case OptionId::kFrameRate: command_line.frame_rate_text = std::string(value); return false;
    case OptionId::kOutput: command_line.output_base_name = std::string(value); return false;
    case OptionId::kOutputFolder: command_line.output_folder = std::string(value); return false;
    case OptionId::kTemplate: options.template_file = std::string(value); return false;
    case OptionId::kTimeStructure: options.time_structure = std::string(value); return false;
    case OptionId::kNewLine: options.newline = std::string(value); return false;
    case OptionId::kClean: options.legacy = false; return false;
    case OptionId::kLegacy: options.legacy = true; return false;
    case OptionId::kStyles: unchecked.styles = std::string(value); return false;
    case OptionId::kFromEncoding: unchecked.from_encoding = std::string(value); return false;
    case OptionId::kToEncoding: unchecked.to_encoding = std::string(value); return false;
    case OptionId::kShift: unchecked.shift = std::string(value); return false;
    case OptionId::kToFrameRate: unchecked.output_frame_rate = std::string(value); return false;
    case OptionId::kFrom: unchecked.input_format = std::string(value); return false;
    case OptionId::kStage: unchecked.stage_values.emplace_back(option.long_name, value); return false;
    case OptionId::kCheck: command_line.check = true; return false;
    case OptionId::kJoin: command_line.join = true; return false;
    case OptionId::kNoClobber: options.no_clobber = true; return false;
    case OptionId::kInPlace: options.in_place = true; return false;
    case OptionId::kCheckFormat: unchecked.check_format = std::string(value); return false;
    case OptionId::kHelp: command_line.request = CommandRequest::kShowHelp; return true;
    case OptionId::kVersion: command_line.request = CommandRequest::kShowVersion; return true;
    case OptionId::kListFormats: command_line.request = CommandRequest::kListFormats; return true;
  }
  return false;
}

// The checks of the values that need no other option, in the order of their
// messages: the first problem is the one told.
void CheckValues(const UncheckedValues& unchecked, rivlet::Options& options) {
  const auto set = [&options](std::string_view name, const std::optional<std::string>& value) {
    if (value) rivlet::set_option(options, name, *value);
  };
  set("styles", unchecked.styles);
  if (!options.styles && !options.legacy) options.styles = rivlet::Styles::translate;
  set("from-encoding", unchecked.from_encoding);
  if (!options.from_encoding && !options.legacy) options.from_encoding = "auto";
  set("to-encoding", unchecked.to_encoding);
  set("shift", unchecked.shift);
  set("to-fps", unchecked.output_frame_rate);
  set("from", unchecked.input_format);
  for (const auto& [name, value] : unchecked.stage_values) rivlet::set_option(options, name, value);
  if (options.change_fps && !options.sync.empty()) {
    throw rivlet::Error(rivlet::ErrorCode::usage, "--sync and --change-fps cannot be used together");
  }
}

// "a, b and c".
std::string ListText(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// "macsub, pjs, mplayer and microdvd": the formats --to-fps is for.
std::string FrameNumberFormatsText() {
  std::vector<std::string> names;
  for (const rivlet::Format& format : rivlet::formats()) {
    if (format.counts_frames) names.push_back(format.name);
  }
  return ListText(names);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// The options that change what is written, which --check writes nothing of.
constexpr std::string_view kOptionsNotForCheck[] = {"fix-overlaps", "remove-hi", "merge-same",
                                                    "sync", "change-fps"};

// The checks of a command line with --check: it needs no format.
CommandLine CheckedForCheck(CommandLine command_line, const UncheckedValues& unchecked) {
  if (command_line.input_file_names.empty()) return UsageError("no input file given");
  if (command_line.output_base_name || command_line.output_folder) {
    return UsageError("--check writes nothing: -o and -d are not for it");
  }
  if (command_line.join) return UsageError("--check writes nothing: --join is not for it");
  if (command_line.options.in_place) {
    return UsageError("--check writes nothing: --in-place is not for it");
  }
  for (const auto& [name, value] : unchecked.stage_values) {
    if (std::find(std::begin(kOptionsNotForCheck), std::end(kOptionsNotForCheck), name) !=
        std::end(kOptionsNotForCheck)) {
      return UsageError("--check writes nothing: --" + std::string(name) + " is not for it");
    }
  }
  if (unchecked.shift) return UsageError("--check writes nothing: --shift is not for it");
  if (unchecked.check_format) {
    if (*unchecked.check_format == "json") {
      command_line.check_as_json = true;
    } else if (*unchecked.check_format != "text") {
      return UsageError("--check-format takes text or json, not '" + *unchecked.check_format + "'");
    }
  }
  try {
    CheckValues(unchecked, command_line.options);
  } catch (const rivlet::Error& problem) {
    return UsageError(problem.what());
  }
  const auto standard_inputs = std::count(command_line.input_file_names.begin(),
                                          command_line.input_file_names.end(), kStandardStreamName);
  if (standard_inputs > 1) return UsageError("standard input (-) can be read only once");
  return command_line;
}

// What --in-place cannot go with: each input is its own output.
std::optional<std::string> InPlaceProblemOf(const CommandLine& command_line) {
  const auto not_for = [](std::string_view option) {
    return "--in-place writes each input under its own name: " + std::string(option) +
           " is not for it";
  };
  if (command_line.output_base_name) return not_for("-o");
  if (command_line.output_folder) return not_for("-d");
  if (command_line.options.no_clobber) return not_for("-n");
  if (command_line.join) return not_for("--join");
  if (std::find(command_line.input_file_names.begin(), command_line.input_file_names.end(),
                kStandardStreamName) != command_line.input_file_names.end()) {
    return not_for("standard input (-)");
  }
  if (command_line.input_file_names.empty()) return "no input file given";
  return std::nullopt;
}

// The checks that need the whole command line.
CommandLine Checked(CommandLine command_line, const UncheckedValues& unchecked) {
  if (command_line.check) return CheckedForCheck(std::move(command_line), unchecked);
  if (unchecked.check_format) return UsageError("--check-format is for --check");
  if (std::any_of(unchecked.stage_values.begin(), unchecked.stage_values.end(),
                  [](const auto& option) { return option.first == "max-lines"; })) {
    return UsageError("--max-lines is a rule of --check");
  }
  std::optional<std::string> format_name = unchecked.format;
  if (!format_name && command_line.output_base_name) {
    const std::string_view extension = ExtensionOf(*command_line.output_base_name);
    std::vector<std::string> named;
    for (const rivlet::Format& format : rivlet::formats()) {
      if (!format.writes || extension.empty()) continue;
      const bool names_it =
          EqualIgnoringCase(format.extension, extension) ||
          std::ranges::any_of(format.other_extensions, [extension](const std::string& other) {
            return EqualIgnoringCase(other, extension);
          });
      if (names_it) named.push_back(format.name);
    }
    if (named.size() > 1) {
      return UsageError("-o " + *command_line.output_base_name + ": " + std::string(extension) +
                        " is the extension of " + ListText(named) + "; choose one with -f NAME");
    }
    if (named.size() == 1) format_name = named.front();
  }
  rivlet::Options& options = command_line.options;
  if (options.in_place) {
    if (const std::optional<std::string> problem = InPlaceProblemOf(command_line)) {
      return UsageError(*problem);
    }
    // Without -f each input keeps its own format.
    if (!format_name) {
      try {
        CheckValues(unchecked, options);
      } catch (const rivlet::Error& problem) {
        return UsageError(problem.what());
      }
      return command_line;
    }
  }
  if (!format_name) {
    return UsageError("no output format chosen (-f NAME; --list-formats shows them)");
  }
  try {
    const rivlet::Format format = rivlet::find_format(*format_name);
    options.format = format.name;
    if (command_line.input_file_names.empty()) return UsageError("no input file given");
    if (!format.needs_template) {
      if (options.template_file || options.time_structure || options.newline) {
        return UsageError("--template, --time-structure and --newline are for " +
                          TemplateFormatsText() + " only");
      }
    } else if (!options.template_file) {
      return UsageError("the " + format.name + " format needs --template FILE");
    }
    // The formats only batch mode offers are made for today's players alone.
    if (format.menu_number == 0) options.legacy = false;
    CheckValues(unchecked, options);
    // The rates of a format's time codes are the library's to check.
    if (options.to_fps && !format.counts_frames && format.timecode_rates.empty()) {
      return UsageError("--to-fps is for the formats that write frame numbers (" +
                        FrameNumberFormatsText() + "), not " + format.name);
    }
  } catch (const rivlet::Error& problem) {
    return UsageError(problem.what());
  }
  if (command_line.output_base_name && command_line.output_folder) {
    return UsageError("-o and -d cannot be used together");
  }
  const std::size_t joined_offsets = options.join_offset_ms.size();
  if (command_line.join) {
    if (command_line.output_folder) return UsageError("--join writes one output: -d is not for it");
    if (joined_offsets != 0 && joined_offsets + 1 != command_line.input_file_names.size()) {
      return UsageError("--join-offset gives one offset for each input after the first");
    }
  } else if (joined_offsets != 0) {
    return UsageError("--join-offset is for --join");
  }
  if (command_line.output_base_name && command_line.input_file_names.size() > 1 &&
      !command_line.join) {
    return UsageError("-o names the output of one input; use -d for several");
  }
  const auto standard_inputs = std::count(command_line.input_file_names.begin(),
                                          command_line.input_file_names.end(), kStandardStreamName);
  if (standard_inputs > 1) return UsageError("standard input (-) can be read only once");
  if (standard_inputs == 1 && command_line.output_folder) {
    return UsageError("standard input (-) has no name to write into the -d folder; use -o");
  }
  return command_line;
}

void AppendPadded(std::string& text, std::string_view part, std::size_t width) {
  text += part;
  text.append(width - std::min(width, part.size()), ' ');
}

// "read", "write" or "read,write": what Rivlet does with the format.
std::string_view ReadsAndWritesText(const rivlet::Format& format) {
  if (format.reads && format.writes) return "read,write";
  return format.reads ? "read" : "write";
}

}  // namespace

std::string_view ExtensionOf(std::string_view file_name) {
  const std::size_t slash = file_name.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return {};
  return name.substr(dot);
}

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine command_line;
  UncheckedValues unchecked;
  bool options_ended = false;
  const auto apply = [&](const KnownOption& option, std::string_view value) {
    return ApplyOption(option, value, command_line, unchecked);
  };
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string_view argument = arguments[index];
    // A lone "-" is a name like any other.
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      command_line.input_file_names.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    if (argument.starts_with("--")) {
      const std::string_view body = argument.substr(2);
      const std::size_t equals = body.find('=');
      const KnownOption* option = FindLongOption(body.substr(0, equals));
      if (option == nullptr) {
        return UsageError("unknown option '--" + std::string(body.substr(0, equals)) + "'");
      }
      std::string_view value;
      if (equals != std::string_view::npos) {
        if (!option->takes_value) {
          return UsageError("option '" + Spelling(*option, true) + "' takes no value");
        }
        value = body.substr(equals + 1);
      } else if (option->takes_value) {
        if (index + 1 == arguments.size()) {
          return UsageError("option '" + Spelling(*option, true) + "' needs a value");
        }
        value = arguments[++index];
      }
      if (apply(*option, value)) return command_line;
      continue;
    }
    for (std::size_t at = 1; at < argument.size(); ++at) {
      const KnownOption* option = FindShortOption(argument[at]);
      if (option == nullptr) {
        return UsageError("unknown option '-" + std::string(1, argument[at]) + "'");
      }
      if (!option->takes_value) {
        if (apply(*option, {})) return command_line;
        continue;
      }
      std::string_view value;
      if (at + 1 < argument.size()) {
        value = argument.substr(at + 1);
      } else if (index + 1 < arguments.size()) {
        value = arguments[++index];
      } else {
        return UsageError("option '" + Spelling(*option, false) + "' needs a value");
      }
      if (apply(*option, value)) return command_line;
      break;
    }
  }
  return Checked(std::move(command_line), unchecked);
}

std::string FormatListText() {
  const std::vector<rivlet::Format> formats = rivlet::formats();
  std::size_t name_width = 0;
  std::size_t label_width = 0;
  std::size_t extension_width = 0;
  for (const rivlet::Format& format : formats) {
    name_width = std::max(name_width, format.name.size());
    label_width = std::max(label_width, format.label.size());
    extension_width = std::max(extension_width, format.extension.size());
  }
  std::string text;
  for (const rivlet::Format& format : formats) {
    char digits[8];
    const auto result = std::to_chars(digits, digits + sizeof digits, format.menu_number);
    // The formats only batch mode offers have no number.
    const std::string_view number =
        format.menu_number == 0
            ? std::string_view()
            : std::string_view(digits, static_cast<std::size_t>(result.ptr - digits));
    text.append(2 - std::min<std::size_t>(2, number.size()), ' ');
    text += number;
    text += "  ";
    AppendPadded(text, format.name, name_width + 2);
    AppendPadded(text, format.label, label_width + 2);
    AppendPadded(text, format.extension, extension_width + 2);
    text += ReadsAndWritesText(format);
    text += '\n';
  }
  return text;
}

std::string HelpText() {
  std::string copying_formats;
  for (const rivlet::Format& format : rivlet::formats()) {
    if (format.menu_number == 0 || !format.copies_frames) continue;
    if (!copying_formats.empty()) copying_formats += ", ";
    copying_formats += format.name;
  }
  return std::string(kUsageLine) +
         "\n"
         "Converts subtitle files into another subtitle format, each input into one\n"
         "output file. It reads MicroDVD ({start frame}{end frame}text), SubRip, WebVTT,\n"
         "SubStation, SAMI, MPL2, TMPlayer, SubViewer and every format it writes but\n"
         "custom and iauthor, each told from its content. Started without arguments,\n"
         "rivlet asks for everything in its interactive dialogue instead, and reads\n"
         "MicroDVD.\n"
         "\n"
         "Options:\n"
         "  -f, --format NAME        the output format: a name or a menu number (below);\n"
         "                           without it, the extension of -o FILE where one\n"
         "                           format alone has it (.srt, .vtt, .ass...)\n"
         "  -r, --fps RATE           the video's frame rate, a positive number such as 25,\n"
         "                           23.976 or 2.5E1; needed by every format that shows\n"
         "                           times (not by " +
         copying_formats +
         ")\n"
         "                           unless the input's first line gives it\n"
         "  -o, --output FILE        the output's name (one input only); the format's\n"
         "                           extension is added only where FILE has none\n"
         "  -n, --no-clobber         leave an existing output alone and say so (that\n"
         "                           input fails)\n"
         "      --in-place           rewrite each input under its own name, in its own\n"
         "                           format or the one -f names; the input is replaced\n"
         "                           whole once its output is written (not with -o,\n"
         "                           -d, -n, --join or -)\n"
         "  -d, --output-dir DIR     write every output into the existing folder DIR\n"
         "      --template FILE      custom format: header lines, a line BEGIN, the\n"
         "                           template lines with <START>, <END> and <TEXT>, and a\n"
         "                           line END\n"
         "      --time-structure PATTERN\n"
         "                           custom format: fill in clock times, in the style\n"
         "                           hh:mm:ss,mss, h:mm:ss.ms, hh:mm:ss or hh:mm:ss:ms\n"
         "                           (any other pattern: 00:00:49.36); without it the\n"
         "                           frame numbers are filled in and no rate is needed\n"
         "      --newline TOKEN      custom format: the text put for each \"|\" of a cue\n"
         "      --clean              the default: output as today's players want it:\n"
         "                           style codes and markup in the target's markup,\n"
         "                           every \"|\" a break, blank lines skipped, lines up\n"
         "                           to 64 KiB, times rounded to the nearest unit shown,\n"
         "                           whole SubStation scripts, UTF-8 out, the input's\n"
         "                           encoding found (--from-encoding auto)\n"
         "      --legacy             write the dialogue's bytes, as batch mode did before\n"
         "                           these defaults: codes kept as text, times cut, the\n"
         "                           input's own encoding (the last of --clean and\n"
         "                           --legacy counts)\n"
         "      --styles MODE        style codes ({y:i}, {c:$BBGGRR}, ...): keep them as\n"
         "                           text (the default with --legacy), strip them, or\n"
         "                           translate them into the target's markup (the default)\n"
         "      --from-encoding NAME the input's encoding, any name iconv knows (cp1250,\n"
         "                           latin1, utf-16), or auto to detect it; the output is\n"
         "                           then UTF-8\n"
         "      --to-encoding NAME   write the output in this encoding\n"
         "      --shift TIME         move every cue by TIME: seconds (-1.5, +2) or\n"
         "                           [-]hh:mm:ss[.mmm]; a time below zero becomes zero\n"
         "      --to-fps RATE        write the frames of " + FrameNumberFormatsText() + "\n"
         "                           at RATE (each the nearest frame, halves up); an\n"
         "                           input of clock times needs it, or -r, for these\n"
         "                           formats\n"
         "      --change-fps FROM:TO retime for playing at TO a file timed at FROM fps:\n"
         "                           every time scaled by FROM/TO; frames are read at TO\n"
         "                           and kept into the formats that write frames\n"
         "      --sync OLD=NEW[,OLD=NEW]\n"
         "                           one pair moves every cue, two map the times on the\n"
         "                           line through both (times as --shift's, unsigned)\n"
         "      --remove-hi          take out [...], (...), speaker labels (JOHN:) and\n"
         "                           lines of music signs; a cue left empty goes\n"
         "      --merge-same         merge consecutive cues of the same text at most\n"
         "                           --merge-gap TIME apart (default 0.1)\n"
         "      --max-line-length N  break anew each cue with a line over N characters,\n"
         "                           into as few and as even lines as the words allow\n"
         "      --fix-overlaps       end each cue --min-gap TIME (default 0) before the\n"
         "                           next starts\n"
         "      --min-duration TIME  lengthen shorter cues, never into the next one\n"
         "      --max-duration TIME  shorten longer cues\n"
         "      --max-cps N          lengthen cues read at over N characters a second\n"
         "                           (as --min-duration lengthens)\n"
         "                           These act in the order: join, sync or change-fps,\n"
         "                           shift, remove-hi, merge-same, max-line-length,\n"
         "                           fix-overlaps, min-duration and max-cps, max-duration\n"
         "      --join               the inputs in order as one subtitle, into one output\n"
         "                           named after the first (or -o): each moved by the end\n"
         "                           of the last cue before it, or by --join-offset\n"
         "                           T1[,T2...]: input k+1 by T1+...+Tk (a film in parts)\n"
         "      --check              write nothing; report each problem of each input as\n"
         "                           FILE:CUE (hh:mm:ss.mmm): PROBLEM on standard output:\n"
         "                           overlaps, out of order, zero or negative durations,\n"
         "                           empty cues, and the rules of --min-duration,\n"
         "                           --max-duration, --max-cps, --max-line-length,\n"
         "                           --max-lines N and --min-gap where given; exit 0 for\n"
         "                           none, 1 for some, 2 for an input not read\n"
         "      --check-format FORM  text (the default) or json: one object a line with\n"
         "                           file, cue, start_ms, problem and message\n"
         "      --from NAME          read every input as NAME, a name of --list-formats\n"
         "                           but custom or iauthor; without it each input's\n"
         "                           format is told from its content, not its extension\n"
         "  -h, --help               show this help and exit\n"
         "  -V, --version            show the version and exit\n"
         "      --list-formats       list the formats and exit\n"
         "\n"
         "An input named - is standard input; -o - writes standard output, as does\n"
         "input - without -o. A first line {1}{1}RATE (or {0}{0}RATE) gives the frame\n"
         "rate and is no cue; a -r that differs wins, with a warning. Without that\n"
         "line and under --legacy alone, every output has the bytes of the dialogue's.\n"
         "\n"
         "Examples:\n"
         "  rivlet -f srt ep01.sub                  a styled cp1250 file as UTF-8 SubRip\n"
         "  rivlet -f srt -r 25 --from-encoding cp1251 --to-encoding utf-8 ep01.sub\n"
         "  rivlet -f srt -r 23.976 --shift -1.5 ep01.sub      every cue 1.5 s earlier\n"
         "  rivlet -f microdvd -r 23.976 --to-fps 25 -o ep01-25 ep01.sub\n"
         "  rivlet -f srt --remove-hi --fix-overlaps --max-line-length 42 film.srt\n"
         "  cat ep01.sub | rivlet -f vtt - > ep01.vtt\n"
         "\n"
         "Without -o or -d an output is named after its input without the last\n"
         "extension, and the format's extension is appended in lower case: ep01.sub\n"
         "gives ep01.srt (under --legacy, ep01.Srt as the dialogue names it). With\n"
         "-d DIR it is DIR/ep01.srt. An existing file is replaced, unless it is\n"
         "the input itself (but with --in-place) or an output already written by the\n"
         "same run, or -n is given.\n"
         "\n"
         "The inputs are converted in order, each on its own; a failure is one line on\n"
         "standard error that names the file and why, and the next input is converted\n"
         "all the same. Exit status: 0 when every input was converted; 1 when any\n"
         "input failed (not found, unreadable, not a subtitle format it reads, refused,\n"
         "a write that failed, a need found only on reading it such as a frame rate\n"
         "for a clock-time input into frame numbers); 2 for a usage error, found before\n"
         "any input is read (an unknown option or format, a bad value such as -r abc,\n"
         "-r 0 or --shift -2,5, a --template file that cannot be read or lacks BEGIN or\n"
         "END, options that cannot go together); 128+N when ended by signal N.\n"
         "\n"
         "Formats (number, name, label, extension, what rivlet does with it):\n" +
         FormatListText();
}
