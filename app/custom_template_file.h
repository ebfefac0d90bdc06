#pragma once

#include <vector>

#include "common/short_string.h"
#include "custom/string_list.h"

// Reads a custom format from a text file that holds what the dialogue takes
// after "Sample Text: ": header lines, a line "BEGIN", the template lines and a
// line "END" (whole lines, in capitals). Lines after "END" are not read. Lines
// end at CR, LF or CR LF.
//
// The header lines go to header_lines, the template lines are added to
// custom_template in order. A file without "BEGIN", or without "END" after it,
// is refused (Refusal, naming the file); file-system failures throw RuntimeError.
void ReadCustomTemplateFile(const ShortString& file_name, std::vector<ShortString>& header_lines,
                            StringList& custom_template);
