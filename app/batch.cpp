#include "app/batch.h"

#include <rivlet/rivlet.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <vector>

#include "app/standard_streams.h"

namespace {

constexpr int kUsageErrorExitCode = 2;
// What the names of files may hold, as the dialogue's.
constexpr std::size_t kLongestName = 255;

[[noreturn]] void Refuse(const std::string& message) {
  throw rivlet::Error(rivlet::ErrorCode::refused, message);
}

constexpr int kFailedInputExitCode = 1;

// Runs action; its failure is reported as one line and its exit code
// returned: a usage error, or a failure of what every input shares found
// before any input is read, is a usage error; any other failure is that of
// the input being converted.
template <typename Action>
int ExitCodeOf(Action&& action, bool before_any_input) {
  try {
    action();
    return 0;
  } catch (const rivlet::Error& error) {
    WriteErrorLine(error.what());
    if (!before_any_input) return kFailedInputExitCode;
    WriteToStandardError(std::string(kUsageLine) + "  (rivlet --help lists the options)\n");
    return kUsageErrorExitCode;
  }
}

// A longer name would be cut, and so name another file.
void RefuseLongName(const std::string& name) {
  if (name.size() > kLongestName) Refuse(name + ": the name is longer than 255 characters");
}

struct FileIdentity {
  dev_t device;
  ino_t inode;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const std::string& file_name) {
  struct stat info {};
  if (stat(file_name.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

// A standard stream that is a regular file (a redirection): what a pipe or a
// terminal is never matters, since no input or output is one.
std::optional<FileIdentity> IdentityOfStream(int descriptor) {
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

// A file that no output of the run may replace, by the name it was given.
struct GuardedFile {
  FileIdentity identity;
  std::string name;
  // "input" or "template".
  std::string_view role;
};

std::vector<GuardedFile> GuardedFilesOf(const CommandLine& command_line) {
  std::vector<GuardedFile> guarded;
  const auto guard = [&guarded](const std::string& name, std::string_view role) {
    if (const std::optional<FileIdentity> identity = IdentityOf(name)) {
      guarded.push_back({*identity, name, role});
    }
  };
  for (const std::string& input : command_line.input_file_names) {
    if (input != kStandardStreamName) {
      guard(input, "input");
    } else if (const std::optional<FileIdentity> identity = IdentityOfStream(STDIN_FILENO)) {
      guarded.push_back({*identity, "standard input", "input"});
    }
  }
  if (command_line.options.template_file) guard(*command_line.options.template_file, "template");
  return guarded;
}

// Whatever name reaches it (a link, another spelling), an output never replaces
// an input or the template of the run; the conversion itself would refuse only
// its own input, and only once the run had written the outputs before it.
// With --in-place, an input is replaced by its own output alone.
void RefuseToOverwriteGuardedFile(const std::string& input, const std::string& output_file_name,
                                  const std::vector<GuardedFile>& guarded_files, bool in_place) {
  const std::optional<FileIdentity> output = IdentityOf(output_file_name);
  if (!output) return;
  const std::optional<FileIdentity> own_input = in_place ? IdentityOf(input) : std::nullopt;
  if (own_input && *own_input == *output) return;
  const auto is_replaced = [&output](const GuardedFile& guarded) {
    return guarded.identity == *output;
  };
  // The input itself first, which the format's extension may name (a MicroDVD output).
  auto replaced = std::find_if(guarded_files.begin(), guarded_files.end(),
                               [&](const GuardedFile& guarded) {
                                 return guarded.name == input && is_replaced(guarded);
                               });
  if (replaced == guarded_files.end()) {
    replaced = std::find_if(guarded_files.begin(), guarded_files.end(), is_replaced);
  }
  if (replaced == guarded_files.end()) return;
  std::string message =
      input + ": output would overwrite the " + std::string(replaced->role) + " " + replaced->name;
  if (replaced->name == input) message += " (use --in-place, -o or -d)";
  Refuse(message);
}

// Standard output appended to an input would be read as it grows, without
// end; as cat does, nothing is written then.
void RefuseStandardOutputOntoGuardedFile(const std::string& input,
                                         const std::vector<GuardedFile>& guarded_files) {
  const std::optional<FileIdentity> output = IdentityOfStream(STDOUT_FILENO);
  if (!output) return;
  const auto replaced =
      std::find_if(guarded_files.begin(), guarded_files.end(),
                   [&output](const GuardedFile& guarded) { return guarded.identity == *output; });
  if (replaced == guarded_files.end()) return;
  const std::string shown_input = input == kStandardStreamName ? "standard input" : input;
  if (replaced->name == shown_input) {
    Refuse(shown_input + ": standard output is this input; nothing was written");
  }
  Refuse(shown_input + ": standard output is the " + std::string(replaced->role) + " " +
         replaced->name + "; nothing was written");
}

// -n: an output that exists, by any kind of file, is left as it is.
void RefuseToClobber(const std::string& input, const std::string& output_file_name,
                     const CommandLine& command_line) {
  struct stat info {};
  if (!command_line.options.no_clobber || lstat(output_file_name.c_str(), &info) != 0) return;
  Refuse(input + ": " + output_file_name + " exists; it is left alone (--no-clobber)");
}

// -o -, or standard input with no -o: the output goes to standard output.
bool WritesToStandardOutput(const std::string& input, const CommandLine& command_line) {
  if (command_line.output_base_name) return *command_line.output_base_name == kStandardStreamName;
  return input == kStandardStreamName;
}

// Outputs are named as users type names (ep01.srt); under --legacy, as the
// dialogue names them (ep01.Srt).
std::string OutputExtensionOf(const rivlet::Options& options) {
  // --in-place without -f: each output is its input, by name.
  if (options.format.empty()) return {};
  std::string extension = rivlet::find_format(options.format).extension;
  if (options.legacy) return extension;
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return extension;
}

// What every input of the run is converted with.
struct Run {
  const CommandLine& command_line;
  const rivlet::Converter& converter;
  std::string extension;
  // Every input and the template, as they were before anything was converted.
  std::vector<GuardedFile> guarded_files;
  std::vector<FileIdentity> written_outputs;
};

void ConvertOne(const std::string& input_name, Run& run) {
  std::optional<rivlet::Input> input;
  if (input_name == kStandardStreamName) {
    input = rivlet::Input::standard_input();
  } else {
    RefuseLongName(input_name);
    input = rivlet::Input::file(input_name);
  }
  // What the output's name runs into is told only for an input that can be converted.
  const rivlet::Conversion conversion = run.converter.open(*input);
  if (WritesToStandardOutput(input_name, run.command_line)) {
    RefuseStandardOutputOntoGuardedFile(input_name, run.guarded_files);
    conversion.write(rivlet::Output::standard_output());
    return;
  }
  const bool in_place = run.command_line.options.in_place;
  const std::string output_file_name =
      in_place ? input_name : OutputFileNameFor(input_name, run.command_line, run.extension);
  if (output_file_name.size() > kLongestName) {
    Refuse(input_name + ": the output name " + output_file_name +
           " is longer than 255 characters");
  }
  RefuseToOverwriteGuardedFile(input_name, output_file_name, run.guarded_files, in_place);
  // Two inputs of one name in different folders, with -d: the second output
  // would silently replace the first.
  const std::optional<FileIdentity> existing_output = IdentityOf(output_file_name);
  if (existing_output && std::find(run.written_outputs.begin(), run.written_outputs.end(),
                                   *existing_output) != run.written_outputs.end()) {
    Refuse(input_name + ": " + output_file_name + " was already written by this run");
  }
  RefuseToClobber(input_name, output_file_name, run.command_line);
  conversion.write(rivlet::Output::file(output_file_name));
  if (const std::optional<FileIdentity> output = IdentityOf(output_file_name)) {
    run.written_outputs.push_back(*output);
  }
}

rivlet::Input InputNamed(const std::string& input_name) {
  if (input_name == kStandardStreamName) return rivlet::Input::standard_input();
  RefuseLongName(input_name);
  return rivlet::Input::file(input_name);
}

// --join: every input into the output of the first.
void JoinAll(Run& run) {
  const std::vector<std::string>& names = run.command_line.input_file_names;
  std::vector<rivlet::Input> inputs;
  for (const std::string& name : names) inputs.push_back(InputNamed(name));
  if (WritesToStandardOutput(names.front(), run.command_line)) {
    RefuseStandardOutputOntoGuardedFile(names.front(), run.guarded_files);
    run.converter.convert(inputs, rivlet::Output::standard_output());
    return;
  }
  const std::string output_file_name =
      OutputFileNameFor(names.front(), run.command_line, run.extension);
  if (output_file_name.size() > kLongestName) {
    Refuse(names.front() + ": the output name " + output_file_name +
           " is longer than 255 characters");
  }
  for (const std::string& name : names) {
    RefuseToOverwriteGuardedFile(name, output_file_name, run.guarded_files, false);
  }
  RefuseToClobber(names.front(), output_file_name, run.command_line);
  run.converter.convert(inputs, rivlet::Output::file(output_file_name));
}

int ConvertAll(const CommandLine& command_line) {
  int failure = 0;
  // A failure of what all inputs share (the rate, the template) is reported
  // before any input is converted; each input reports its own failure.
  const int setup_failure = ExitCodeOf([&] {
    const std::vector<GuardedFile> guarded_files = GuardedFilesOf(command_line);
    rivlet::Options options = command_line.options;
    if (command_line.frame_rate_text) {
      rivlet::set_option(options, "fps", *command_line.frame_rate_text);
    }
    if (options.template_file) RefuseLongName(*options.template_file);
    // Each warning names the input being converted.
    InputWarnings warnings;
    options.on_warning = [&warnings](std::string_view message) { warnings.Warn(message); };
    const rivlet::Converter converter(options);
    Run run{command_line, converter, OutputExtensionOf(options), guarded_files, {}};
    if (command_line.join) {
      warnings.SetInputName(command_line.input_file_names.front());
      failure = ExitCodeOf([&] { JoinAll(run); }, false);
      return;
    }
    for (const std::string& input : command_line.input_file_names) {
      warnings.SetInputName(input == kStandardStreamName ? "standard input" : input);
      failure = std::max(failure, ExitCodeOf([&] { ConvertOne(input, run); }, false));
    }
  }, true);
  return setup_failure != 0 ? setup_failure : failure;
}

// hh:mm:ss.mmm
std::string ClockText(std::int64_t milliseconds) {
  char text[32];
  const std::int64_t hours = milliseconds / 3'600'000;
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(hours),
                static_cast<long long>(milliseconds / 60'000 % 60),
                static_cast<long long>(milliseconds / 1000 % 60),
                static_cast<long long>(milliseconds % 1000));
  return text;
}

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

// One line of the report of a problem of the input named file.
std::string ReportLine(const std::string& file, const rivlet::Problem& problem, bool as_json) {
  std::string line;
  if (!as_json) {
    line = file + ":" + std::to_string(problem.cue) + " (" + ClockText(problem.start_ms) +
           "): " + problem.message;
  } else {
    line = "{\"file\":";
    AppendJsonString(line, file);
    line += ",\"cue\":" + std::to_string(problem.cue) +
            ",\"start_ms\":" + std::to_string(problem.start_ms) + ",\"problem\":";
    AppendJsonString(line, problem.problem);
    line += ",\"message\":";
    AppendJsonString(line, problem.message);
    line += '}';
  }
  line += '\n';
  return line;
}

// --check: as diff, 0 where no input has a problem, 1 where one has, 2 where
// an input could not be read.
int CheckAll(const CommandLine& command_line) {
  bool found = false;
  bool failed = false;
  const int setup_failure = ExitCodeOf([&] {
    rivlet::Options options = command_line.options;
    if (command_line.frame_rate_text) {
      rivlet::set_option(options, "fps", *command_line.frame_rate_text);
    }
    InputWarnings warnings;
    options.on_warning = [&warnings](std::string_view message) { warnings.Warn(message); };
    for (const std::string& input_name : command_line.input_file_names) {
      warnings.SetInputName(input_name == kStandardStreamName ? "standard input" : input_name);
      const int failure = ExitCodeOf(
          [&] {
        const rivlet::Input input = input_name == kStandardStreamName
                                        ? rivlet::Input::standard_input()
                                        : rivlet::Input::file(input_name);
        // The report goes out in blocks, so that memory stays flat.
        std::string report;
        const auto flush = [&report] {
          WriteToStandardOutput(report);
          report.clear();
        };
        const std::int64_t problems =
            rivlet::check(input, options, [&](const rivlet::Problem& problem) {
              report += ReportLine(input_name, problem, command_line.check_as_json);
              if (report.size() >= 1 << 16) flush();
            });
        flush();
        found = found || problems > 0;
          },
          false);
      failed = failed || failure != 0;
    }
  }, true);
  if (setup_failure != 0 || failed) return kUsageErrorExitCode;
  return found ? 1 : 0;
}

}  // namespace

std::string OutputFileNameFor(std::string_view input_file_name, const CommandLine& command_line,
                              std::string_view extension) {
  if (command_line.output_base_name && !ExtensionOf(*command_line.output_base_name).empty()) {
    return *command_line.output_base_name;
  }
  return OutputBaseNameFor(input_file_name, command_line) + std::string(extension);
}

std::string OutputBaseNameFor(std::string_view input_file_name, const CommandLine& command_line) {
  if (command_line.output_base_name) return *command_line.output_base_name;
  const std::size_t slash = input_file_name.rfind('/');
  const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
  std::string_view name = input_file_name.substr(name_start);
  // A leading dot starts a hidden name, not an extension.
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  if (!command_line.output_folder) {
    return std::string(input_file_name.substr(0, name_start)) + std::string(name);
  }
  std::string base = *command_line.output_folder;
  if (!base.empty() && !base.ends_with('/')) base += '/';
  return base + std::string(name);
}

int RunBatch(std::span<const std::string_view> arguments) {
  const CommandLine command_line = ParseCommandLine(arguments);
  switch (command_line.request) {
    case CommandRequest::kUsageError:
      WriteErrorLine(command_line.usage_problem);
      WriteToStandardError(std::string(kUsageLine) + "  (rivlet --help lists the options)\n");
      return kUsageErrorExitCode;
    case CommandRequest::kShowHelp:
      return ExitCodeOf([] { WriteToStandardOutput(HelpText()); }, false);
    case CommandRequest::kShowVersion:
      return ExitCodeOf([] { WriteToStandardOutput(kVersionText); }, false);
    case CommandRequest::kListFormats:
      return ExitCodeOf([] { WriteToStandardOutput(FormatListText()); }, false);
    case CommandRequest::kConvert:
      return command_line.check ? CheckAll(command_line) : ConvertAll(command_line);
  }
  return kUsageErrorExitCode;
}
