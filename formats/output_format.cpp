#include "formats/output_format.h"

ShortString ConvertTo(const OutputFormat& format, const InputFile& input,
                      const ShortString& output_base_name, const WriterSettings& settings,
                      InputShape shape, const InputFormat& input_format,
                      const ReaderSettings& reader_settings) {
  Conversion conversion(input, output_base_name, format.extension, shape,
                        ChunkSettings::ForThisProcess(), settings.reading,
                        settings.output_encoding, settings.output_descriptor,
                        settings.diagnostics);
  if (settings.skip_first_line) conversion.SkipFirstLine();
  if (input_format.open != nullptr) conversion.ReadCuesWith(input_format.open, reader_settings);
  format.write(conversion, settings);
  conversion.Finish();
  return OutputFileName(output_base_name, format.extension);
}
