#include <rivlet/error.h>
#include <rivlet/reader.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "formats/formats.h"
#include "formats/microdvd/microdvd_lines.h"
#include "library/conversion_setup.h"
#include "library/errors.h"
#include "library/option_values.h"
#include "library/public_cues.h"
#include "library/streams.h"
#include "platform/refusal.h"
#include "platform/text_file_reader.h"

namespace rivlet {

struct Reader::State {
  State(const Input& input, const Options& given)
      : options(WithReadingDefaults(given)),
        warnings(options),
        opened(OpenInputOfFormat(input, InputFormatOf(options), options.from_encoding, warnings)),
        file(std::move(opened.file)),
        input_format(opened.format),
        format(PublicFormat(input_format)) {
    ReaderSettings settings = ReaderSettingsOf(options);
    settings.diagnostics = &warnings;
    if (!options.legacy) settings.microdvd_rules = MicroDvdRules::Clean();
    settings.microdvd_rules.style_codes = settings.style_codes;
    // Only the last line of a frame-timed input may be other than a cue line.
    settings.tests_shape = input_format.shape_test != nullptr;
    settings.shape_test = input_format.shape_test;
    // The text lines of the formats timed in milliseconds are kept as long as in clean output.
    if (!input_format.times_are_frames) {
      settings.microdvd_rules.longest_line = MicroDvdRules::kLongestCleanLine;
    }
    text = std::make_unique<TextFileReader>(*file, TextFileReader::kBufferBytes,
                                            settings.microdvd_rules.LineBytesRead());
    if (input_format.times_are_frames) TakeFrameRate();
    // Clock times whose last field counts frames (Spruce STL) count them at -r.
    settings.frame_rate = input_format.times_are_frames ? frame_rate : options.fps.value_or(0.0);
    cues = input_format.open(*text, settings);
  }

  // A first line {1}{1}RATE gives the rate where the options do not, and is no cue.
  void TakeFrameRate() {
    const std::optional<FirstLineRate> declared = DeclaredFrameRateOf(*file);
    if (declared) text->ReadLineView();
    frame_rate = options.fps ? *options.fps : declared ? declared->rate : 0.0;
  }

  std::int64_t Milliseconds(CueTime time) const {
    if (time.IsFrame() && frame_rate <= 0) {
      // The library's option and the program's, as check serves --check.
      throw Refusal(file->Name() + ": no frame rate: give Options::fps or -r RATE (the file " +
                    "has no first line {1}{1}RATE)");
    }
    // A frame before the first counts as zero.
    return std::max<std::int64_t>(time.MillisecondCount(), 0);
  }

  std::optional<Cue> Next() {
    const ::Cue* cue = cues->Next();
    if (cue == nullptr) {
      if (std::exchange(cues_read, -1) == 0 && !opened.is_empty) OnNoCue();
      return std::nullopt;
    }
    ++cues_read;
    return OwningCue(*cue, Milliseconds(cue->start), Milliseconds(cue->end));
  }

  // As a conversion does: a reader that the options name and that finds no
  // cue in an input that is not empty does not read that format; one that
  // detection chose has read a file of no cue (a lone header).
  void OnNoCue() {
    if (InputFormatOf(options) != nullptr) RefuseAsNoCueOf(file->Name(), input_format);
    warnings.Warn("holds no cue");
  }

  Options options;
  // Before the input is opened, whose byte order mark may be warned about.
  WarningsTo warnings;
  InputOfFormat opened;
  std::shared_ptr<const InputFile> file;
  const ::Format& input_format;
  Format format;
  std::unique_ptr<TextFileReader> text;
  std::unique_ptr<CueReader> cues;
  double frame_rate = 0.0;
  // Cues given so far; -1 once the end has been met, so that it is told once.
  std::int64_t cues_read = 0;
};

Reader::Reader(const Input& input, const Options& options)
    : state_(WithPublicErrors(input.name(),
                              [&] { return std::make_unique<State>(input, options); })) {}

Reader::Reader(Reader&&) noexcept = default;
Reader& Reader::operator=(Reader&&) noexcept = default;
Reader::~Reader() = default;

const Format& Reader::format() const { return state_->format; }

std::optional<Cue> Reader::next() {
  return WithPublicErrors(state_->file->Name(), [this] { return state_->Next(); });
}

}  // namespace rivlet
