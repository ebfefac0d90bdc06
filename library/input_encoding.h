#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/diagnostics.h"
#include "platform/input_file.h"

// What --from-encoding takes, besides an encoding's name, to have the encoding
// detected; the default but under --legacy.
inline constexpr std::string_view kDetectEncoding = "auto";

// The input that a conversion reads, given --from-encoding (unset,
// kDetectEncoding or an encoding's name): null when the input is read as it is
// (no encoding named, or UTF-8 or ASCII found), else the input decoded into
// UTF-8. A byte order mark names the encoding whatever is given, with a
// warning where the name given is another. Refuses, naming the option, an
// input whose encoding is not found. A stream decoded holds input.
std::unique_ptr<InputFile> InputInUtf8(const std::shared_ptr<const InputFile>& input,
                                       const std::optional<std::string>& from_encoding,
                                       Diagnostics& warnings);
