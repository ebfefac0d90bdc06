#pragma once

#include <memory>
#include <string_view>

#include "pipeline/cue_reader.h"
#include "pipeline/format.h"
#include "platform/input_file.h"
#include "platform/text_file_reader.h"

// EBU STL (EBU Tech 3264), the binary exchange format of broadcast subtitles:
// a 1024-byte GSI block of fixed fields, then 128-byte TTI blocks, each a
// subtitle's time codes, place and up to 112 bytes of its text; a longer text
// goes on in extension blocks. The text is in the character code table the
// GSI names (00 Latin, ISO 6937; 01 to 04 ISO 8859-5 to -8), the time codes at
// its frame rate, taken as they stand. A block cut short or malformed is
// refused (Refusal) by a message naming it.
int EbuStlProbeScore(std::string_view start);
std::unique_ptr<CueReader> OpenEbuStlReader(TextFileReader& input, const ReaderSettings& settings);
// Reads the whole input as the reader does, refusing it where the reader would.
void TestEbuStlInput(const InputFile& input, const MicroDvdRules& rules);

extern const Format kEbuStlFormat;
