#include "formats/output_format.h"

ShortString ConvertTo(const OutputFormat& format, const InputFile& input,
                      const ShortString& output_base_name, const WriterSettings& settings,
                      InputShape shape, const InputFormat& input_format,
                      const ReaderSettings& reader_settings) {
  // A reader's input is no MicroDVD to test the lines of.
  const InputShape tested_shape = input_format.open != nullptr ? InputShape::kTested : shape;
  Conversion conversion(input, output_base_name, format.extension, tested_shape,
                        ChunkSettings::ForThisProcess(), settings.reading,
                        settings.output_encoding, settings.output_descriptor,
                        settings.diagnostics);
  if (settings.skip_first_line) conversion.SkipFirstLine();
  if (input_format.open != nullptr) conversion.ReadCuesWith(input_format.open, reader_settings);
  format.write(conversion, settings);
  conversion.Finish();
  return OutputFileName(output_base_name, format.extension);
}
