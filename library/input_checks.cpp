#include "library/input_checks.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

InputFileKind KindOfInputFile(std::string_view input_file_name) {
  struct stat info {};
  if (stat(std::string(input_file_name).c_str(), &info) != 0) {
    return errno == ELOOP ? InputFileKind::kSymbolicLinkLoop : InputFileKind::kNotFound;
  }
  if (S_ISREG(info.st_mode)) return InputFileKind::kRegularFile;
  return S_ISDIR(info.st_mode) ? InputFileKind::kDirectory : InputFileKind::kOtherFile;
}
