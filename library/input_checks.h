#pragma once

#include <string_view>

// What the name of an input names, looked up as typed, symbolic links followed.
enum class InputFileKind {
  kRegularFile,
  kNotFound,
  kDirectory,
  // A FIFO, a device or a socket.
  kOtherFile,
  kSymbolicLinkLoop,
};

// The existence test. Only a regular file can be converted; the open of the
// input then makes sure that what it opened is one.
InputFileKind KindOfInputFile(std::string_view input_file_name);
