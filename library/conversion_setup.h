#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <rivlet/options.h>

#include "formats/custom/template_file.h"
#include "formats/microdvd/microdvd_lines.h"
#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "pipeline/writer_settings.h"
#include "platform/diagnostics.h"

// What every conversion with one set of options shares, made once: the
// options with their defaults filled in, the formats, the writer's settings
// and, for a format that needs one, the template read.
struct ConversionSetup {
  // Throws rivlet::Error.
  explicit ConversionSetup(const rivlet::Options& given);

  rivlet::Options options;
  const Format* format = nullptr;
  // Null: each input's is told from its content.
  const Format* input_format = nullptr;
  WriterSettings writer;
  std::unique_ptr<TemplateFile> template_file;
};

// The warnings about one input, handed to the options' on_warning.
class WarningsTo final : public Diagnostics {
 public:
  explicit WarningsTo(const rivlet::Options& options) : options_(options) {}
  void Warn(std::string_view message) override {
    if (options_.on_warning) options_.on_warning(message);
  }

 private:
  const rivlet::Options& options_;
};

// The settings of an input timed in milliseconds: none for a target that
// shows times; a target of frame numbers takes the nearest frame at
// --to-fps, or at -r, which then serves as the output rate (else a usage
// error naming input_name and input_label).
void TakeMillisecondTimes(const ConversionSetup& setup, const std::string& input_name,
                          std::string_view input_label, WriterSettings& writer);

// Refuses an input that the reader --from forces found no cue in, though it
// is not empty: it is not of that format.
[[noreturn]] void RefuseAsNoCueOf(const std::string& input_name, const Format& format);

// The rate that an input's first line {1}{1}RATE declares, and the text that
// declares it, where it has one.
struct FirstLineRate {
  double rate;
  std::string text;
};
std::optional<FirstLineRate> DeclaredFrameRateOf(const InputFile& input);

// The rate of an input timed in frames: a first line {1}{1}RATE gives it
// without -r, and a differing -r wins with a warning. That line is never a cue.
void TakeFrameRate(const InputFile& input, const ConversionSetup& setup, WriterSettings& writer,
                   Diagnostics& warnings);

// How the reader of a format other than MicroDVD reads markup under options
// (with their defaults filled in).
ReaderSettings ReaderSettingsOf(const rivlet::Options& options);
