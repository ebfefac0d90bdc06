#pragma once

#include <rivlet/streams.h>

#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "platform/input_file.h"

namespace rivlet {

struct Input::Source {
  struct File {
    std::string path;
  };
  struct StandardInput {};
  struct Stream {
    std::reference_wrapper<std::istream> stream;
  };
  struct Text {
    std::string bytes;
  };
  std::variant<File, StandardInput, Stream, Text> from;
};

struct Output::Target {
  struct File {
    std::string path;
  };
  struct StandardOutput {};
  struct Stream {
    std::reference_wrapper<std::ostream> stream;
  };
  struct Text {
    std::reference_wrapper<std::string> bytes;
  };
  std::variant<File, StandardOutput, Stream, Text> to;
};

}  // namespace rivlet

// The input opened once, as every reader of it reads it: a file by its path
// (only a regular file, refused for what it is otherwise); standard input, a
// stream or text spooled, so that its shape can be tested before anything is
// written; decoded into UTF-8 where from_encoding names an encoding or
// "auto". Throws Refusal and RuntimeError.
std::unique_ptr<InputFile> OpenInput(const rivlet::Input& input,
                                     const std::optional<std::string>& from_encoding);
