#pragma once

#include "common/short_string.h"
#include "formats/microdvd/microdvd.h"
#include "pipeline/conversion.h"
#include "pipeline/format.h"
#include "pipeline/writer_settings.h"
#include "platform/input_file.h"

// The output base name as typed with the writer's extension appended, cut to
// 255 characters: the dialogue's output name.
ShortString OutputFileName(const ShortString& output_base_name, std::string_view extension);

// The one conversion loop: creates the output base name + the format's
// extension (OutputFileName) from the open input, runs the format's writer
// and finishes both. Returns the name of the file written. An untested input with a line that is
// no cue line is refused (NotMicroDvdRefusal), its output left as it was. The
// input is read as input_format, whose reader follows reader_settings.
// The same into output_file_name, which nothing cuts.
void ConvertInto(const Format& format, const InputFile& input, std::string_view output_file_name,
                 const WriterSettings& settings, InputShape shape, const Format& input_format,
                 const ReaderSettings& reader_settings);
ShortString ConvertTo(const Format& format, const InputFile& input,
                      const ShortString& output_base_name, const WriterSettings& settings,
                      InputShape shape = InputShape::kTested,
                      const Format& input_format = kMicroDvdFormat,
                      const ReaderSettings& reader_settings = {});
