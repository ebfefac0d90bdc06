#include "platform/runtime_error.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

RuntimeError::RuntimeError(RuntimeErrorNumber number, FailingOperation operation,
                           std::string subject, std::string reason)
    : number_(number), operation_(operation), subject_(std::move(subject)),
      reason_(std::move(reason)) {}

std::string_view RuntimeError::CodeLocation() const {
  switch (operation_) {
    case FailingOperation::kOpenInput: return "0001:0010";
    case FailingOperation::kReadInput: return "0001:0020";
    case FailingOperation::kCreateOutput: return "0002:0010";
    case FailingOperation::kWriteOutput: return "0002:0020";
    case FailingOperation::kCloseOutput: return "0002:0030";
    case FailingOperation::kReadFrameRate: return "0003:0010";
    case FailingOperation::kAllocate: return "0004:0010";
  }
  return "0000:0000";
}

std::string RuntimeError::ReportLine() const {
  return "Runtime error " + std::to_string(Number()) + " at " + std::string(CodeLocation()) + ".";
}

namespace {

// A missing file inside an existing folder is "file not found"; a missing folder
// on the way to it is "path not found".
bool ParentFolderExists(std::string_view file_name) {
  const std::size_t slash = file_name.rfind('/');
  if (slash == std::string_view::npos) return true;
  const std::string parent(file_name.substr(0, slash == 0 ? 1 : slash));
  struct stat info {};
  return stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

RuntimeErrorNumber NumberFor(FailingOperation operation, std::string_view file_name,
                             int error_code) {
  switch (error_code) {
    case ENOENT:
      return ParentFolderExists(file_name) ? RuntimeErrorNumber::kFileNotFound
                                           : RuntimeErrorNumber::kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return RuntimeErrorNumber::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
      return RuntimeErrorNumber::kAccessDenied;
    case ENOMEM:
      return RuntimeErrorNumber::kHeapOverflow;
    default:
      break;
  }
  switch (operation) {
    case FailingOperation::kOpenInput:
    case FailingOperation::kReadInput:
      return RuntimeErrorNumber::kReadError;
    default:
      return RuntimeErrorNumber::kWriteError;
  }
}

}  // namespace

void ThrowFileError(FailingOperation operation, std::string_view file_name, int error_code) {
  throw RuntimeError(NumberFor(operation, file_name, error_code), operation,
                     std::string(file_name), std::strerror(error_code));
}
