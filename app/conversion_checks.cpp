#include "app/conversion_checks.h"

#include <sys/stat.h>

#include "input/microdvd.h"

namespace {

// A name that would be found elsewhere cannot be opened as typed later on.
bool IsExistingFile(const ShortString& name) {
  struct stat info {};
  return stat(name.ToString().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

InputFileCheck CheckInputFile(const ShortString& input_file_name) {
  if (!IsExistingFile(input_file_name)) return InputFileCheck::kNotFound;
  if (!IsMicroDvdFile(input_file_name)) return InputFileCheck::kNotMicroDvd;
  return InputFileCheck::kUsable;
}
