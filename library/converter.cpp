#include <rivlet/convert.h>
#include <rivlet/error.h>

#include <charconv>
#include <optional>

#include "formats/formats.h"
#include "formats/microdvd/microdvd_lines.h"
#include "library/conversion_setup.h"
#include "library/errors.h"
#include "library/option_values.h"
#include "library/pipeline.h"
#include "library/streams.h"
#include "platform/text_file_reader.h"
#include "pipeline/conversion.h"

namespace {

// Enough of the input for a frame-rate line.
constexpr std::size_t kFirstLineBytes = 256;

std::string RateText(double rate) {
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, rate);
  return std::string(digits, result.ptr);
}

// The rate of an input timed in frames: a first line {1}{1}RATE gives it
// without -r, and a differing -r wins with a warning. That line is never a cue.
void TakeFrameRate(const InputFile& input, const ConversionSetup& setup, WriterSettings& writer,
                   Diagnostics& warnings) {
  TextFileReader reader(input, kFirstLineBytes);
  const std::optional<DeclaredFrameRate> declared = ParseFrameRateLine(reader.ReadLineView());
  writer.skip_first_line = declared.has_value();
  const std::optional<double>& given = setup.options.fps;
  if (given) {
    writer.frame_rate = *given;
    if (declared && declared->rate != *given) {
      warnings.Warn("the first line declares " + std::string(declared->text) +
                    " frames per second; -r " + RateText(*given) + " is used");
    }
  } else if (declared) {
    writer.frame_rate = declared->rate;
  } else if (NeedsFrameRate(*setup.format, setup.options)) {
    throw Refusal(input.Name() + ": no frame rate: give -r RATE (the file has no first line " +
                  "{1}{1}RATE)");
  }
}

// The input's format: the options' own, else told from its content.
const Format& InputFormatOf(const InputFile& input, const ConversionSetup& setup) {
  if (setup.input_format != nullptr) return *setup.input_format;
  const Format* detected = DetectFormat(input);
  if (detected == nullptr) {
    throw Refusal(input.Name() + ": not a subtitle format Rivlet reads (--from NAME forces one)");
  }
  return *detected;
}

}  // namespace

namespace rivlet {

struct Converter::Setup : ConversionSetup {
  using ConversionSetup::ConversionSetup;
};

Converter::Converter(const Options& options) : setup_(std::make_shared<const Setup>(options)) {}

const Options& Converter::options() const { return setup_->options; }

void Converter::convert(const Input& input, const Output& output) const {
  const Setup& setup = *setup_;
  WithPublicErrors(input.name(), [&] {
    const std::unique_ptr<InputFile> input_file = OpenInput(input, setup.options.from_encoding);
    WarningsTo warnings(setup.options);
    WriterSettings writer = setup.writer;
    writer.diagnostics = &warnings;
    const ::Format& input_format = InputFormatOf(*input_file, setup);
    ReaderSettings reader;
    if (input_format.times_are_frames) {
      TakeFrameRate(*input_file, setup, writer, warnings);
    } else {
      TakeMillisecondTimes(setup, input_file->Name(), input_format.common_name, writer);
      reader = ReaderSettingsOf(setup.options);
    }
    try {
      RunConversion(*setup.format, *input_file, input_format, reader, writer, output);
    } catch (const OutputIsInputRefusal&) {
      throw Refusal(input.name() + ": output would overwrite the input " + input.name());
    }
  });
}

void convert(const Input& input, const Output& output, const Options& options) {
  Converter(options).convert(input, output);
}

}  // namespace rivlet
