#include "app/batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <vector>

#include "app/conversion_checks.h"
#include "app/input_encoding.h"
#include "app/standard_streams.h"
#include "common/real_number.h"
#include "formats/convert.h"
#include "formats/custom/custom_format.h"
#include "formats/custom/template_file.h"
#include "formats/formats.h"
#include "formats/microdvd/microdvd_lines.h"
#include "pipeline/conversion.h"
#include "platform/input_file.h"
#include "platform/refusal.h"
#include "platform/runtime_error.h"
#include "platform/spooled_input.h"
#include "platform/text_file_reader.h"
#include "timecode/decimal_time.h"

namespace {

constexpr int kUsageErrorExitCode = 2;

// A combination that only an input's content shows to be unusable: a usage
// error all the same, reported with the usage line.
class InputUsageError : public Refusal {
 public:
  using Refusal::Refusal;
};

std::string DecimalText(int number) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  return std::string(digits, result.ptr);
}

// Runs action; a refusal or a run-time error is reported as one line and its
// exit code returned.
template <typename Action>
int ExitCodeOf(Action&& action) {
  try {
    action();
    return 0;
  } catch (const InputUsageError& error) {
    WriteErrorLine(error.Message());
    WriteToStandardError(std::string(kUsageLine) + "  (rivlet --help lists the options)\n");
    return kUsageErrorExitCode;
  } catch (const Refusal& refusal) {
    WriteErrorLine(refusal.Message());
    return 1;
  } catch (const RuntimeError& error) {
    WriteErrorLine(error.Subject() + ": " + error.Reason() + " (run-time error " +
                   DecimalText(error.Number()) + ")");
    return error.Number();
  }
}

// A longer name would be cut, and so name another file.
ShortString WholeFileName(const std::string& name) {
  if (name.size() > ShortString::kCapacity) {
    throw Refusal(name + ": the name is longer than 255 characters");
  }
  return ShortString(name);
}

// The dialogue's rules: its number syntax, then a positive finite value.
double FrameRateOf(const std::string& text) {
  const std::optional<double> frame_rate = ParseRealNumber(text);
  if (!frame_rate) {
    throw RuntimeError(RuntimeErrorNumber::kInvalidNumericFormat, FailingOperation::kReadFrameRate,
                       "--fps " + text, "invalid numeric format");
  }
  if (!IsUsableFrameRate(*frame_rate)) {
    throw Refusal("--fps " + text + ": the frame rate must be a positive number");
  }
  return *frame_rate;
}

// What messages call standard input.
constexpr std::string_view kStandardInputName = "standard input";
// Enough of the input for a frame-rate line.
constexpr std::size_t kFirstLineBytes = 256;

TemplateFilling TemplateFillingOf(const CommandLine& command_line) {
  TemplateFilling filling;
  if (command_line.time_structure) {
    filling.time_mode = TimeMode::kTimeBased;
    filling.clock_style = ClockStyleForTimeStructure(*command_line.time_structure);
  }
  filling.new_line_token = ShortString(command_line.new_line_token.value_or(""));
  return filling;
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

// A file that no output of the run may replace, by the name it was given.
struct GuardedFile {
  FileIdentity identity;
  std::string name;
  // "input" or "template".
  std::string_view role;
};

// What every input of the run is converted with.
struct BatchSettings {
  const CommandLine& command_line;
  // The options and, for a format that needs one, the template read once; the
  // frame rate, where -r gives it.
  WriterSettings writer;
  std::optional<double> given_frame_rate;
  // Every input and the template, as they were before anything was converted.
  std::vector<GuardedFile> guarded_files;
};

std::vector<GuardedFile> GuardedFilesOf(const CommandLine& command_line) {
  std::vector<GuardedFile> guarded;
  const auto guard = [&guarded](const std::string& name, std::string_view role) {
    if (const std::optional<FileIdentity> identity = IdentityOf(name)) {
      guarded.push_back({*identity, name, role});
    }
  };
  for (const std::string& input : command_line.input_file_names) guard(input, "input");
  if (command_line.format->needs_template) guard(*command_line.template_file_name, "template");
  return guarded;
}

// Only a regular file is converted; anything else is refused for what it is.
void RefuseUnusableInput(const std::string& input, const ShortString& input_file_name) {
  switch (KindOfInputFile(input_file_name)) {
    case InputFileKind::kNotFound:
      throw Refusal(input + ": file not found");
    case InputFileKind::kDirectory:
      throw Refusal(input + ": is a directory");
    case InputFileKind::kOtherFile:
      throw Refusal(input + ": is not a regular file");
    case InputFileKind::kSymbolicLinkLoop:
      throw Refusal(input + ": too many symbolic links");
    case InputFileKind::kRegularFile:
      break;
  }
}

// Whatever name reaches it (a link, another spelling), an output never replaces
// an input or the template of the run.
void RefuseToOverwriteGuardedFile(const std::string& input, const InputFile& input_file,
                                  const std::string& output_file_name,
                                  const std::vector<GuardedFile>& guarded_files) {
  const auto refuse = [&input](std::string_view role, const std::string& name) {
    throw Refusal(input + ": output would overwrite the " + std::string(role) + " " + name);
  };
  if (input_file.IsSameFileAs(output_file_name)) {
    // The format's extension is the input's own (a MicroDVD output).
    throw Refusal(input + ": output would overwrite the input " + input +
                  " (name it with -o, or write it into another folder with -d)");
  }
  const std::optional<FileIdentity> output = IdentityOf(output_file_name);
  if (!output) return;
  for (const GuardedFile& guarded : guarded_files) {
    if (guarded.identity == *output) refuse(guarded.role, guarded.name);
  }
}

// The input as the conversion reads it: standard input spooled, so that its
// shape can be tested before anything is written; decoded into UTF-8 where an
// encoding is named or detected.
std::unique_ptr<InputFile> OpenInput(const std::string& input, const CommandLine& command_line) {
  std::unique_ptr<InputFile> opened;
  if (input == kStandardStreamName) {
    opened = SpoolStandardInput(std::string(kStandardInputName));
  } else {
    const ShortString input_file_name = WholeFileName(input);
    RefuseUnusableInput(input, input_file_name);
    opened = std::make_unique<InputFile>(input_file_name.View());
  }
  if (std::unique_ptr<InputFile> decoded = InputInUtf8(*opened, command_line.from_encoding)) {
    return decoded;
  }
  return opened;
}

std::string RateText(double rate) {
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, rate);
  return std::string(digits, result.ptr);
}

// The rate of one input: a first line {1}{1}RATE gives it without -r, and a
// differing -r wins with a warning. That line is never a cue.
void TakeFrameRate(const InputFile& input, const BatchSettings& settings, WriterSettings& writer,
                   Diagnostics& warnings) {
  TextFileReader reader(input, kFirstLineBytes);
  const std::optional<DeclaredFrameRate> declared = ParseFrameRateLine(reader.ReadLineView());
  writer.skip_first_line = declared.has_value();
  if (settings.given_frame_rate) {
    writer.frame_rate = *settings.given_frame_rate;
    if (declared && declared->rate != *settings.given_frame_rate) {
      warnings.Warn("the first line declares " + std::string(declared->text) +
                    " frames per second; -r " + RateText(*settings.given_frame_rate) +
                    " is used");
    }
  } else if (declared) {
    writer.frame_rate = declared->rate;
  } else if (NeedsFrameRate(settings.command_line)) {
    throw Refusal(input.Name() + ": no frame rate: give -r RATE (the file has no first line " +
                  "{1}{1}RATE)");
  }
}

// -o -, or standard input with no -o: the output goes to standard output.
bool WritesToStandardOutput(const std::string& input, const CommandLine& command_line) {
  if (command_line.output_base_name) return *command_line.output_base_name == kStandardStreamName;
  return input == kStandardStreamName;
}

// The input's format: forced by --from, else told from its content.
const Format& InputFormatOf(const InputFile& input, const CommandLine& command_line) {
  if (command_line.input_format != nullptr) return *command_line.input_format;
  const Format* detected = DetectFormat(input);
  if (detected == nullptr) {
    throw Refusal(input.Name() + ": not a subtitle format Rivlet reads (--from NAME forces one)");
  }
  return *detected;
}

// The rates of an input timed in milliseconds: none for a target that shows
// times; a target of frame numbers takes the nearest frame at --to-fps, or at
// -r, which then serves as the output rate.
void TakeOutputFrameRate(const InputFile& input, const Format& input_format,
                         const BatchSettings& settings, WriterSettings& writer) {
  const CommandLine& command_line = settings.command_line;
  writer.frame_rate = settings.given_frame_rate.value_or(0.0);
  if (!command_line.format->writes_frame_numbers) return;
  if (writer.output_frame_rate <= 0) {
    if (!settings.given_frame_rate) {
      throw InputUsageError(input.Name() + ": " + std::string(input_format.common_name) +
                            " times into the frames of " +
                            std::string(command_line.format->name) +
                            " need --to-fps RATE (or -r RATE)");
    }
    writer.output_frame_rate = *settings.given_frame_rate;
  }
}

void ConvertOne(const std::string& input, const BatchSettings& settings,
                std::vector<FileIdentity>& written_outputs) {
  const Format& format = *settings.command_line.format;
  const std::unique_ptr<InputFile> input_file = OpenInput(input, settings.command_line);
  InputWarnings warnings(input_file->Name());
  WriterSettings writer = settings.writer;
  writer.diagnostics = &warnings;
  const Format& input_format = InputFormatOf(*input_file, settings.command_line);
  ReaderSettings reader_settings;
  if (input_format.times_are_frames) {
    TakeFrameRate(*input_file, settings, writer, warnings);
  } else {
    TakeOutputFrameRate(*input_file, input_format, settings, writer);
    reader_settings.style_codes = writer.reading.style_codes;
    reader_settings.remove_unknown_markup = settings.command_line.clean;
    // Cutting to the unit shown is the dialogue's way with frame times; exact
    // milliseconds are shown to the nearest unit, so that they come back.
    writer.rounding = TimeRounding::kNearest;
    // The text lines of these formats are kept as long as under --clean.
    writer.reading.longest_line = MicroDvdRules::kLongestCleanLine;
  }
  if (WritesToStandardOutput(input, settings.command_line)) {
    writer.output_descriptor = STDOUT_FILENO;
    try {
      ConvertTo(format, *input_file, ShortString(kStandardStreamName), writer,
                InputShape::kUntested, input_format, reader_settings);
    } catch (const NotMicroDvdRefusal&) {
      throw Refusal(input_file->Name() + ": not a MicroDVD file");
    }
    return;
  }
  const std::string base = OutputBaseNameFor(input, settings.command_line);
  const std::string output_file_name = base + std::string(format.extension);
  if (output_file_name.size() > ShortString::kCapacity) {
    throw Refusal(input + ": the output name " + output_file_name +
                  " is longer than 255 characters");
  }
  RefuseToOverwriteGuardedFile(input, *input_file, output_file_name, settings.guarded_files);
  // Two inputs of one name in different folders, with -d: the second output
  // would silently replace the first.
  const std::optional<FileIdentity> existing_output = IdentityOf(output_file_name);
  if (existing_output && std::find(written_outputs.begin(), written_outputs.end(),
                                   *existing_output) != written_outputs.end()) {
    throw Refusal(input + ": " + output_file_name + " was already written by this run");
  }
  const ShortString output_base_name(base);
  try {
    // The lines are tested as they are converted: the input is read once.
    ConvertTo(format, *input_file, output_base_name, writer, InputShape::kUntested, input_format,
              reader_settings);
  } catch (const NotMicroDvdRefusal&) {
    throw Refusal(input + ": not a MicroDVD file");
  } catch (const OutputIsInputRefusal&) {
    // The output name came to be the input after the check above.
    throw Refusal(input + ": output would overwrite the input " + input);
  }
  if (const std::optional<FileIdentity> output = IdentityOf(output_file_name)) {
    written_outputs.push_back(*output);
  }
}

// The options that every input is converted with.
WriterSettings WriterSettingsOf(const CommandLine& command_line) {
  WriterSettings writer;
  writer.clean = command_line.clean;
  if (command_line.clean) {
    writer.reading = MicroDvdRules::Clean();
    writer.rounding = TimeRounding::kNearest;
  }
  writer.reading.style_codes = command_line.styles;
  writer.shift_milliseconds = command_line.shift_milliseconds.value_or(0);
  writer.output_frame_rate = command_line.output_frame_rate.value_or(0.0);
  writer.output_encoding = command_line.to_encoding.value_or("");
  // A header that names a character set names the one written, where it is
  // not simply the input's.
  if (command_line.to_encoding) {
    writer.character_set = *command_line.to_encoding;
  } else if (command_line.clean || command_line.from_encoding) {
    writer.character_set = "UTF-8";
  }
  return writer;
}

int ConvertAll(const CommandLine& command_line) {
  int first_failure = 0;
  // A failure of what all inputs share (the rate, the template) is reported
  // before any input is converted; each input reports its own failure.
  const int setup_failure = ExitCodeOf([&] {
    BatchSettings settings{command_line, WriterSettingsOf(command_line), std::nullopt,
                           GuardedFilesOf(command_line)};
    if (command_line.frame_rate_text) {
      settings.given_frame_rate = FrameRateOf(*command_line.frame_rate_text);
    }
    std::optional<TemplateFile> template_file;
    if (command_line.format->needs_template) {
      template_file.emplace(WholeFileName(*command_line.template_file_name),
                            TemplateFillingOf(command_line));
      settings.writer.template_source = &*template_file;
    }
    std::vector<FileIdentity> written_outputs;
    for (const std::string& input : command_line.input_file_names) {
      const int failure = ExitCodeOf([&] { ConvertOne(input, settings, written_outputs); });
      if (first_failure == 0) first_failure = failure;
    }
  });
  return setup_failure != 0 ? setup_failure : first_failure;
}

}  // namespace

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
      return ExitCodeOf([] { WriteToStandardOutput(HelpText()); });
    case CommandRequest::kShowVersion:
      return ExitCodeOf([] { WriteToStandardOutput(kVersionText); });
    case CommandRequest::kListFormats:
      return ExitCodeOf([] { WriteToStandardOutput(FormatListText()); });
    case CommandRequest::kConvert:
      return ConvertAll(command_line);
  }
  return kUsageErrorExitCode;
}
