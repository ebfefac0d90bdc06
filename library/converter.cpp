#include <rivlet/convert.h>
#include <rivlet/error.h>

#include <map>
#include <mutex>

#include "formats/formats.h"
#include "library/conversion_setup.h"
#include "library/errors.h"
#include "library/joined_cues.h"
#include "library/option_values.h"
#include "library/pipeline.h"
#include "library/streams.h"
#include "pipeline/cue_reader.h"

namespace {

// What an empty input gives.
class NoCues final : public CueReader {
 public:
  const Cue* Next() override { return nullptr; }
};

}  // namespace

namespace rivlet {

// The conversions into one format share one setup; with no format named,
// each input is written in its own, whose setup is made when first needed.
struct Converter::Setup {
  explicit Setup(const Options& options)
      : fixed(options.format.empty() ? nullptr : std::make_shared<const ConversionSetup>(options)),
        given(options),
        reading(fixed ? fixed->options : WithReadingDefaults(options)),
        input_format(fixed ? fixed->input_format : InputFormatOf(reading)) {}

  std::shared_ptr<const ConversionSetup> For(const ::Format& format) const {
    if (fixed) return fixed;
    const std::lock_guard lock(mutex);
    std::shared_ptr<const ConversionSetup>& setup = by_format[&format];
    if (!setup) {
      Options own = given;
      own.format = std::string(format.name);
      setup = std::make_shared<const ConversionSetup>(own);
    }
    return setup;
  }

  const ConversionSetup& Fixed() const {
    if (!fixed) throw Error(ErrorCode::usage, "no output format chosen");
    return *fixed;
  }

  std::shared_ptr<const ConversionSetup> fixed;
  Options given;
  // What every input is opened with.
  Options reading;
  const ::Format* input_format;
  mutable std::mutex mutex;
  mutable std::map<const ::Format*, std::shared_ptr<const ConversionSetup>> by_format;
};

Converter::Converter(const Options& options) : setup_(std::make_shared<const Setup>(options)) {}

const Options& Converter::options() const { return setup_->fixed ? setup_->fixed->options : setup_->given; }

// One input opened, with the settings of its conversion.
struct Conversion::State {
  State(std::shared_ptr<const Converter::Setup> converter_setup, const Input& input)
      : converter(std::move(converter_setup)),
        name(input.name()),
        warnings(converter->given),
        opened(OpenInputOfFormat(input, converter->input_format, converter->reading.from_encoding,
                                 warnings)),
        setup(converter->For(opened.format)),
        format(PublicFormat(opened.format)),
        writer(setup->writer) {
    writer.diagnostics = &warnings;
    // Nothing to time: no frame rate is needed.
    if (opened.is_empty) {
      warnings.Warn("the input is empty; the output has no cue");
    } else if (opened.format.times_are_frames) {
      TakeFrameRate(*opened.file, *setup, writer, warnings);
    } else {
      TakeMillisecondTimes(*setup, opened.file->Name(), opened.format.common_name, writer);
      reader = ReaderSettingsOf(setup->options);
    }
    if (!opened.is_empty) writer.on_no_cue = [this] { OnNoCue(); };
  }

  // A reader that --from forces and that finds no cue in an input that is
  // not empty does not read that format; a reader that detection chose has
  // read a file of no cue (a lone header).
  void OnNoCue() const {
    if (setup->input_format != nullptr) RefuseAsNoCueOf(opened.file->Name(), opened.format);
    warnings.Warn("holds no cue; the output has none");
  }

  std::shared_ptr<const Converter::Setup> converter;
  std::string name;
  // Warnings may come as the input is opened and as the output is written.
  mutable WarningsTo warnings;
  InputOfFormat opened;
  std::shared_ptr<const ConversionSetup> setup;
  Format format;
  WriterSettings writer;
  ReaderSettings reader;
};

Conversion Converter::open(const Input& input) const {
  return WithPublicErrors(input.name(), [&] {
    return Conversion(std::make_shared<const Conversion::State>(setup_, input));
  });
}

void Converter::convert(const Input& input, const Output& output) const {
  open(input).write(output);
}

const Format& Conversion::input_format() const { return state_->format; }

void Conversion::write(const Output& output) const {
  const State& state = *state_;
  WithPublicErrors(state.name, [&] {
    if (state.opened.is_empty) {
      RunConversion(*state.setup->format, std::make_unique<NoCues>(), state.writer, output);
      return;
    }
    RunConversion(*state.setup->format, *state.opened.file, state.opened.format, state.reader,
                  state.writer, output);
  });
}

void Converter::convert(std::span<const Input> inputs, const Output& output) const {
  if (inputs.empty()) throw Error(ErrorCode::usage, "no input to join");
  WithPublicErrors(inputs.front().name(), [&] {
    const ConversionSetup& setup = setup_->Fixed();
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
