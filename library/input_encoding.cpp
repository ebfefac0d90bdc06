#include "library/input_encoding.h"

#include "platform/refusal.h"
#include "platform/text_encoding.h"

std::unique_ptr<InputFile> InputInUtf8(const InputFile& input,
                                       const std::optional<std::string>& from_encoding) {
  const bool detect = from_encoding && *from_encoding == kDetectEncoding;
  if ((!from_encoding || detect) && StartsWithUtf16ByteOrderMark(input)) {
    throw Refusal(input.Name() +
                  ": starts with a UTF-16 byte order mark; name its encoding with "
                  "--from-encoding UTF-16");
  }
  if (!from_encoding) return nullptr;
  if (!detect) return DecodeToUtf8(input, *from_encoding);
  const std::string found = DetectEncoding(input);
  if (found.empty()) {
    throw Refusal(input.Name() +
                  ": its encoding could not be detected; name it with --from-encoding");
  }
  // Text the writers take as it is.
  if (found == "UTF-8" || found == "ASCII") return nullptr;
  return DecodeToUtf8(input, found);
}
