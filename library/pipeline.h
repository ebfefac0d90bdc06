#pragma once

#include <memory>

#include <rivlet/streams.h>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "pipeline/writer_settings.h"
#include "platform/input_file.h"

// The library's way into the conversion loop: the cues of input, read as
// input_format by its reader (the shape of an input that has a shape test
// tested as it is read), or those that cues gives, written in format to
// output. Throws what the loop throws; the output is then left as it was.
void RunConversion(const Format& format, const InputFile& input, const Format& input_format,
                   const ReaderSettings& reader_settings, const WriterSettings& settings,
                   const rivlet::Output& output);
void RunConversion(const Format& format, std::unique_ptr<CueReader> cues,
                   const WriterSettings& settings, const rivlet::Output& output);
