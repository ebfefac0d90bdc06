#include <rivlet/writer.h>

#include "library/conversion_setup.h"
#include "library/errors.h"
#include "library/pipeline.h"
#include "library/public_cues.h"

namespace rivlet {

struct Writer::Setup : ConversionSetup {
  using ConversionSetup::ConversionSetup;
};

Writer::Writer(const Options& options) : setup_(std::make_shared<const Setup>(options)) {}

void Writer::write(std::span<const Cue> cues, const Output& output) const {
  const Setup& setup = *setup_;
  WithPublicErrors(output.name(), [&] {
    WarningsTo warnings(setup.options);
    WriterSettings writer = setup.writer;
    writer.diagnostics = &warnings;
    TakeMillisecondTimes(setup, "cues", "millisecond", writer);
    RunConversion(*setup.format, ReaderOfCues(cues), writer, output);
  });
}

}  // namespace rivlet
