#pragma once

#include "common/short_string.h"
#include "formats/microdvd/microdvd.h"
#include "pipeline/conversion.h"
#include "pipeline/format.h"
#include "pipeline/writer_settings.h"
#include "platform/input_file.h"

// The one conversion loop: creates the output base name + the format's
// extension from the open input, runs the format's writer and finishes both.
// Returns the name of the file written. An untested input with a line that is
// no cue line is refused (NotMicroDvdRefusal), its output left as it was. The
// input is read as input_format, whose reader follows reader_settings.
ShortString ConvertTo(const Format& format, const InputFile& input,
                      const ShortString& output_base_name, const WriterSettings& settings,
                      InputShape shape = InputShape::kTested,
                      const Format& input_format = kMicroDvdFormat,
                      const ReaderSettings& reader_settings = {});
