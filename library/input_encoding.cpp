#include "library/input_encoding.h"

#include "platform/refusal.h"
#include "platform/text_encoding.h"

std::unique_ptr<InputFile> InputInUtf8(const std::shared_ptr<const InputFile>& input,
                                       const std::optional<std::string>& from_encoding,
                                       Diagnostics& warnings) {
  const bool detect = from_encoding && *from_encoding == kDetectEncoding;
  const std::string_view marked = ByteOrderMarkEncoding(*input);
  if (!marked.empty()) {
    if (from_encoding && !detect && !NamesByteOrderMarkEncoding(*from_encoding, marked)) {
      warnings.Warn("its byte order mark says " + std::string(marked) + "; it is read as " +
                    std::string(marked) + ", not " + *from_encoding);
    }
    // Text the writers take as it is, the mark among it, unless an encoding
    // is named: that output is UTF-8 without one.
    if (marked == "UTF-8" && (!from_encoding || detect)) return nullptr;
    return DecodeToUtf8(input, marked);
  }
  if (!from_encoding) return nullptr;
  if (!detect) return DecodeToUtf8(input, *from_encoding);
  const std::string found = DetectEncoding(*input);
  if (found.empty()) {
    throw Refusal(input->Name() +
                  ": its encoding could not be detected; name it with --from-encoding");
  }
  // Text the writers take as it is.
  if (found == "UTF-8" || found == "ASCII") return nullptr;
  return DecodeToUtf8(input, found);
}
