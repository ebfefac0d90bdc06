#pragma once

#include <span>
#include <string_view>

#include "platform/input_file.h"
#include "pipeline/format.h"

// Formats, each once, in the order detection tries them: the first of equal
// scores wins.
using FormatRegistry = std::span<const Format* const>;

// Every format Rivlet reads or writes, each defined in its own module.
FormatRegistry Formats();
// The dialogue's menu: its formats in menu order.
FormatRegistry MenuFormats();
// Every format as --list-formats shows them: the menu's, then those
// only batch mode offers.
FormatRegistry ListedFormats();
// Every format read, as --from lists them.
FormatRegistry ReadFormats();

// The format of the registry named (in any case), or null.
const Format* FindFormat(std::string_view name, FormatRegistry registry = Formats());
// The format of the registry that reads the input and whose probe scores its
// first bytes highest, or null where none recognises them.
const Format* DetectFormat(const InputFile& input, FormatRegistry registry = Formats());
// The same from the input's first bytes alone.
const Format* DetectFormatOfStart(std::string_view start, FormatRegistry registry = Formats());
