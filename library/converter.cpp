#include <rivlet/convert.h>
#include <rivlet/error.h>

#include "formats/formats.h"
#include "library/conversion_setup.h"
#include "library/errors.h"
#include "library/joined_cues.h"
#include "library/pipeline.h"
#include "library/streams.h"

namespace rivlet {

struct Converter::Setup : ConversionSetup {
  using ConversionSetup::ConversionSetup;
};

Converter::Converter(const Options& options) : setup_(std::make_shared<const Setup>(options)) {}

const Options& Converter::options() const { return setup_->options; }

void Converter::convert(const Input& input, const Output& output) const {
  const Setup& setup = *setup_;
  WithPublicErrors(input.name(), [&] {
    const InputOfFormat opened =
        OpenInputOfFormat(input, setup.input_format, setup.options.from_encoding);
    const std::unique_ptr<InputFile>& input_file = opened.file;
    const ::Format& input_format = opened.format;
    WarningsTo warnings(setup.options);
    WriterSettings writer = setup.writer;
    writer.diagnostics = &warnings;
    ReaderSettings reader;
    if (input_format.times_are_frames) {
      TakeFrameRate(*input_file, setup, writer, warnings);
    } else {
      TakeMillisecondTimes(setup, input_file->Name(), input_format.common_name, writer);
      reader = ReaderSettingsOf(setup.options);
    }
    RunConversion(*setup.format, *input_file, input_format, reader, writer, output);
  });
}

void Converter::convert(std::span<const Input> inputs, const Output& output) const {
  if (inputs.empty()) throw Error(ErrorCode::usage, "no input to join");
  const Setup& setup = *setup_;
  WithPublicErrors(inputs.front().name(), [&] {
    WarningsTo warnings(setup.options);
    WriterSettings writer = setup.writer;
    writer.diagnostics = &warnings;
    auto cues = std::make_unique<JoinedCues>(setup, inputs, writer, warnings);
    RunConversion(*setup.format, std::move(cues), writer, output);
  });
}

void convert(const Input& input, const Output& output, const Options& options) {
  Converter(options).convert(input, output);
}

}  // namespace rivlet
