#pragma once

#include <rivlet/streams.h>

#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "pipeline/format.h"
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

// The input opened once, as every reader of it reads it, and its format. A
// file is opened by its path (only a regular file, refused for what it is
// otherwise); standard input is read in place where it is a regular file,
// else as a stream, whose format, encoding and emptiness are told from the
// start it keeps; a library's stream or text is spooled, so that its shape
// can be tested before anything is written. The format is the one named,
// else the one its content shows. The input is decoded into UTF-8 where
// from_encoding names an encoding or "auto", but for a format that names its
// own encoding, whose reader takes the bytes. Throws Refusal (also where no
// format reads it) and RuntimeError.
struct InputOfFormat {
  std::shared_ptr<const InputFile> file;
  const Format& format;
  // No bytes, or only a byte order mark and blank lines: no cue, whatever
  // reads it.
  bool is_empty = false;
};
InputOfFormat OpenInputOfFormat(const rivlet::Input& input, const Format* named,
                                const std::optional<std::string>& from_encoding,
                                Diagnostics& warnings);
