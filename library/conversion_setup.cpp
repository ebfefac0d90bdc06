#include "library/conversion_setup.h"

#include <rivlet/error.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "formats/custom/custom_format.h"
#include "formats/formats.h"
#include "formats/microdvd/microdvd_lines.h"
#include "library/errors.h"
#include "library/option_values.h"
#include "platform/refusal.h"
#include "platform/text_file_reader.h"
#include "timecode/decimal_time.h"

namespace {

// Enough of the input for a frame-rate line.
constexpr std::size_t kFirstLineBytes = 256;

std::string RateText(double rate) {
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, rate);
  return std::string(digits, result.ptr);
}

[[noreturn]] void ThrowUsage(const std::string& message) {
  throw rivlet::Error(rivlet::ErrorCode::usage, message);
}

// "the custom format": those that take a template, by name.
std::string TemplateFormatsText() {
  std::string names;
  for (const Format* format : MenuFormats()) {
    if (!format->needs_template) continue;
    if (!names.empty()) names += " and ";
    names += format->name;
  }
  return "the " + names + " format";
}

// "macsub, pjs, mplayer and microdvd": the formats --to-fps is for.
std::string FrameNumberFormatsText() {
  std::vector<std::string_view> names;
  for (const Format* format : ListedFormats()) {
    if (format->writes_frame_numbers) names.push_back(format->name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// The combinations of options that no input can be converted with.
void RefuseUnusableOptions(const rivlet::Options& options, const Format& format) {
  if (!format.needs_template) {
    if (options.template_file || options.time_structure || options.newline) {
      ThrowUsage("--template, --time-structure and --newline are for " + TemplateFormatsText() +
                 " only");
    }
  } else if (!options.template_file) {
    ThrowUsage("the " + std::string(format.name) + " format needs --template FILE");
  }
  if (options.to_fps && !format.timecode_rates.empty()) {
    if (std::ranges::find(format.timecode_rates, *options.to_fps) == format.timecode_rates.end()) {
      std::string rates;
      for (const double rate : format.timecode_rates) {
        if (!rates.empty()) rates += " or ";
        rates += RateText(rate);
      }
      ThrowUsage("--to-fps for " + std::string(format.name) + " takes " + rates + ", not " +
                 RateText(*options.to_fps));
    }
  } else if (options.to_fps && !format.writes_frame_numbers) {
    ThrowUsage("--to-fps is for the formats that write frame numbers (" +
               FrameNumberFormatsText() + "), not " + std::string(format.name));
  }
  if (options.change_fps && !options.sync.empty()) {
    ThrowUsage("--sync and --change-fps cannot be used together");
  }
  if (options.fps && !IsUsableFrameRate(*options.fps)) {
    throw rivlet::Error(rivlet::ErrorCode::refused, "the frame rate must be a positive number");
  }
  if (options.to_fps && !IsUsableFrameRate(*options.to_fps)) {
    ThrowUsage("--to-fps takes a positive frame rate");
  }
  if (options.in_place && options.no_clobber) {
    ThrowUsage("--in-place replaces each input, which --no-clobber would leave alone");
  }
}

// The options that every input is converted with.
WriterSettings WriterSettingsOf(const rivlet::Options& options, const Format& format) {
  WriterSettings writer;
  writer.clean = !options.legacy;
  writer.replacing = options.in_place     ? TextFileWriter::Replacing::kTheInput
                    : options.no_clobber ? TextFileWriter::Replacing::kNoFile
                                         : TextFileWriter::Replacing::kAnotherFile;
  if (writer.clean) {
    writer.reading = MicroDvdRules::Clean();
    writer.rounding = TimeRounding::kNearest;
  }
  writer.reading.style_codes = StyleCodesOf(*options.styles);
  writer.shift_milliseconds = options.shift_ms.value_or(0);
  writer.stages = StageSettingsOf(options);
  writer.output_frame_rate = options.to_fps.value_or(0.0);
  // A format that names its own encoding writes it.
  if (format.own_encoding) return writer;
  writer.output_encoding = options.to_encoding.value_or("");
  // A header that names a character set names the one written, where it is
  // not simply the input's.
  if (options.to_encoding) {
    writer.character_set = *options.to_encoding;
  } else if (!options.legacy || options.from_encoding) {
    writer.character_set = "UTF-8";
  }
  return writer;
}

TemplateFilling TemplateFillingOf(const rivlet::Options& options) {
  TemplateFilling filling;
  if (options.time_structure) {
    filling.time_mode = TimeMode::kTimeBased;
    filling.clock_style = ClockStyleForTimeStructure(*options.time_structure);
  }
  filling.new_line_token = ShortString(options.newline.value_or(""));
  return filling;
}

}  // namespace

ConversionSetup::ConversionSetup(const rivlet::Options& given) {
  format = &OutputFormatOf(given);
  options = WithDefaults(given, *format);
  input_format = InputFormatOf(options);
  RefuseUnusableOptions(options, *format);
  writer = WriterSettingsOf(options, *format);
  if (format->needs_template) {
    template_file = WithPublicErrors(*options.template_file, [this] {
      return std::make_unique<TemplateFile>(*options.template_file, TemplateFillingOf(options));
    });
    writer.template_source = template_file.get();
  }
}

void TakeMillisecondTimes(const ConversionSetup& setup, const std::string& input_name,
                          std::string_view input_label, WriterSettings& writer) {
  writer.frame_rate = setup.options.fps.value_or(0.0);
  // Cutting to the unit shown is the dialogue's way with frame times; exact
  // milliseconds are shown to the nearest unit, so that they come back.
  writer.rounding = TimeRounding::kNearest;
  // The text lines of these formats are kept as long as in clean output.
  writer.reading.longest_line = MicroDvdRules::kLongestCleanLine;
  if (setup.options.change_fps) {
    writer.stages.retiming = FrameRateChangeMapping(*setup.options.change_fps);
  }
  if (!setup.format->writes_frame_numbers) return;
  // The times played at the new rate keep their frames at it.
  if (writer.output_frame_rate <= 0 && setup.options.change_fps) {
    writer.output_frame_rate = setup.options.change_fps->to;
  }
  if (writer.output_frame_rate <= 0) {
    if (!setup.options.fps) {
      throw rivlet::Error(rivlet::ErrorCode::usage,
                          input_name + ": " + std::string(input_label) +
                              " times into the frames of " + std::string(setup.format->name) +
                              " need --to-fps RATE (or -r RATE)",
                          input_name);
    }
    writer.output_frame_rate = *setup.options.fps;
  }
}

ReaderSettings ReaderSettingsOf(const rivlet::Options& options) {
  ReaderSettings settings;
  settings.style_codes = StyleCodesOf(*options.styles);
  settings.remove_unknown_markup = !options.legacy;
  return settings;
}

void RefuseAsNoCueOf(const std::string& input_name, const Format& format) {
  throw Refusal(input_name + ": no cue read as " + std::string(format.common_name) + " (--from " +
                std::string(format.name) + ")");
}

std::optional<FirstLineRate> DeclaredFrameRateOf(const InputFile& input) {
  TextFileReader reader(input, kFirstLineBytes);
  // The text is a view into the reader's buffer, which goes with the reader.
  const std::optional<DeclaredFrameRate> declared = ParseFrameRateLine(reader.ReadLineView());
  if (!declared) return std::nullopt;
  return FirstLineRate{declared->rate, std::string(declared->text)};
}

// The rate of an input timed in frames: a first line {1}{1}RATE gives it
// without -r, and a differing -r wins with a warning. That line is never a cue.
void TakeFrameRate(const InputFile& input, const ConversionSetup& setup, WriterSettings& writer,
                   Diagnostics& warnings) {
  const std::optional<FirstLineRate> declared = DeclaredFrameRateOf(input);
  writer.skip_first_line = declared.has_value();
  const std::optional<double>& given = setup.options.fps;
  // The frames played at another rate are read at it.
  if (const std::optional<rivlet::FrameRateChange>& change = setup.options.change_fps) {
    writer.frame_rate = change->to;
    const std::optional<double> found = given ? given : declared ? std::optional(declared->rate)
                                                                 : std::nullopt;
    if (found && *found != change->from) {
      warnings.Warn("the frames are timed for " + RateText(*found) + " frames per second, not " +
                    RateText(change->from) + " as --change-fps says; they are read at " +
                    RateText(change->to));
    }
    return;
  }
  if (given) {
    writer.frame_rate = *given;
    if (declared && declared->rate != *given) {
      warnings.Warn("the first line declares " + declared->text +
                    " frames per second; -r " + RateText(*given) + " is used");
    }
  } else if (declared) {
    writer.frame_rate = declared->rate;
  } else if (NeedsFrameRate(*setup.format, setup.options)) {
    throw Refusal(input.Name() + ": no frame rate: give -r RATE (the file has no first line " +
                  "{1}{1}RATE)");
  }
}
