#pragma once

#include <memory>
#include <optional>
#include <string>

#include <rivlet/streams.h>

#include "platform/input_file.h"

// The input opened once, as every reader of it reads it: a file by its path
// (only a regular file, refused for what it is otherwise); standard input, a
// stream or text spooled, so that its shape can be tested before anything is
// written; decoded into UTF-8 where from_encoding names an encoding or
// "auto". Throws Refusal and RuntimeError.
std::unique_ptr<InputFile> OpenInput(const rivlet::Input& input,
                                     const std::optional<std::string>& from_encoding);
