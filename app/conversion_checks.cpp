#include "app/conversion_checks.h"

#include <sys/stat.h>

#include <cerrno>

InputFileKind KindOfInputFile(const ShortString& input_file_name) {
  struct stat info {};
  if (stat(input_file_name.ToString().c_str(), &info) != 0) {
    return errno == ELOOP ? InputFileKind::kSymbolicLinkLoop : InputFileKind::kNotFound;
  }
  if (S_ISREG(info.st_mode)) return InputFileKind::kRegularFile;
  return S_ISDIR(info.st_mode) ? InputFileKind::kDirectory : InputFileKind::kOtherFile;
}
