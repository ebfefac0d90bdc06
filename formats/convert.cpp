#include "formats/convert.h"

#include "stages/requested_stages.h"

ShortString OutputFileName(const ShortString& output_base_name, std::string_view extension) {
  ShortString name = output_base_name;
  name.Append(extension);
  return name;
}

void ConvertInto(const Format& format, const InputFile& input, std::string_view output_file_name,
                 const WriterSettings& settings, InputShape shape, const Format& input_format,
                 const ReaderSettings& reader_settings) {
  ReaderSettings reading = reader_settings;
  reading.microdvd_rules = settings.reading;
  reading.tests_shape = shape == InputShape::kUntested && input_format.shape_test != nullptr;
  reading.shape_test = input_format.shape_test;
  reading.diagnostics = settings.diagnostics;
  reading.frame_rate = settings.frame_rate;
  Conversion conversion(input, output_file_name, {}, reading, settings.output_encoding,
                        settings.output_descriptor, format.own_encoding, settings.replacing);
  if (settings.skip_first_line) conversion.SkipFirstLine();
  conversion.ReadCuesWith(input_format.open);
  AddRequestedStages(conversion, settings);
  format.write(conversion, settings);
  if (settings.on_no_cue && conversion.CuesRead() == 0) settings.on_no_cue();
  conversion.Finish();
}

ShortString ConvertTo(const Format& format, const InputFile& input,
                      const ShortString& output_base_name, const WriterSettings& settings,
                      InputShape shape, const Format& input_format,
                      const ReaderSettings& reader_settings) {
  const ShortString output_file_name = OutputFileName(output_base_name, format.extension);
  ConvertInto(format, input, output_file_name, settings, shape, input_format, reader_settings);
  return output_file_name;
}
