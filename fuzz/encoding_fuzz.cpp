// The encoding step on any bytes: an input decoded block by block, into its
// spool file or as a stream is read, holds what one iconv call over the whole
// input gives (a leading byte order mark left out), or is refused at the line
// where that call stops;
// the output encoder, fed in pieces of any size, gives what one call gives;
// detection never fails.

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/input_file.h"
#include "platform/refusal.h"
#include "platform/text_encoding.h"
#include "support/fuzz_check.h"
#include "support/scratch_folder.h"

namespace {

// Single-byte, multi-byte, stateful and UTF-16 encodings.
constexpr std::string_view kEncodings[] = {"cp1250",  "cp1251",   "latin1",     "UTF-16",
                                           "UTF-16LE", "UTF-8",   "SHIFT_JIS", "ISO-2022-JP"};
// The decoder reads in blocks of this size.
constexpr std::size_t kBlockBytes = 1 << 16;

struct Reference {
  std::string converted;
  // Whether the whole input converted.
  bool whole;
};

// One iconv call over all of bytes, then the return to the first state.
Reference ConvertAtOnce(std::string_view to, std::string_view from, std::string_view bytes) {
  const iconv_t converter = iconv_open(std::string(to).c_str(), std::string(from).c_str());
  Require(converter != reinterpret_cast<iconv_t>(-1), "the reference converter opens");
  std::string out(4 * bytes.size() + 64, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* write = out.data();
  std::size_t out_left = out.size();
  const bool whole = iconv(converter, &in, &in_left, &write, &out_left) != static_cast<std::size_t>(-1);
  if (whole) iconv(converter, nullptr, nullptr, &write, &out_left);
  iconv_close(converter);
  out.resize(out.size() - out_left);
  return {out, whole};
}

// The line that follows text, counting CR, LF and CR LF as line ends.
std::uint64_t LineAfter(std::string_view text) {
  std::uint64_t line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      ++line;
    }
  }
  return line;
}

std::string ReadAll(const InputFile& file) {
  std::string bytes(file.Size(), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t count = file.ReadAt(bytes.data() + done, bytes.size() - done, done);
    Require(count > 0, "the spool file holds its size");
    done += count;
  }
  return bytes;
}

// The bytes in pieces of a few bytes, as a pipe may give them.
class PiecesStream final : public ByteStream {
 public:
  PiecesStream(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t count = std::min({size, piece_, bytes_.size()});
    std::copy_n(bytes_.data(), count, buffer);
    bytes_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view bytes_;
  std::size_t piece_;
};

// A stream read to its end, block after block, as a reader reads it.
std::string ReadToEnd(const InputFile& stream) {
  std::string bytes;
  char block[4096];
  while (const std::size_t count = stream.ReadAt(block, sizeof block, bytes.size())) {
    bytes.append(block, count);
  }
  return bytes;
}

// Whether the input was decoded, from a file and from a stream that gives it
// in pieces of piece bytes; a stream is refused as it is read.
bool CheckDecoding(std::string_view encoding, std::string_view bytes, std::size_t piece) {
  static const std::string path = ScratchFile("input.sub");
  WriteScratchFile(path, bytes);
  const std::shared_ptr<const InputFile> inputs[] = {
      std::make_shared<const InputFile>(path),
      std::make_shared<const InputFile>(std::make_unique<PiecesStream>(bytes, piece), "stream")};
  Reference expected = ConvertAtOnce("UTF-8", encoding, bytes);
  std::string_view expected_text = expected.converted;
  if (expected_text.starts_with("\xEF\xBB\xBF")) expected_text.remove_prefix(3);
  bool decoded = false;
  for (const std::shared_ptr<const InputFile>& input : inputs) {
    DetectEncoding(*input);
    try {
      const std::unique_ptr<InputFile> text = DecodeToUtf8(input, encoding);
      const std::string read = input->IsStream() ? ReadToEnd(*text) : ReadAll(*text);
      Require(expected.whole, "only an input that converts is decoded", [&] { return Escaped(bytes); });
      Require(read == expected_text, "the decoded input is what one call gives",
              [&] { return input->Name() + ": " + Escaped(bytes); });
      decoded = true;
    } catch (const Refusal& refusal) {
      Require(!expected.whole, "an input that converts is not refused",
              [&] { return refusal.Message(); });
      // Where one call stops short, at an unconvertible or a cut-short character.
      const std::string line = ": line " + std::to_string(LineAfter(expected.converted)) + ": ";
      Require(refusal.Message().find(line) != std::string::npos, "the refusal names the line",
              [&] { return refusal.Message() + " (expected" + line + ") " + Escaped(bytes); });
    }
  }
  return decoded;
}

void CheckEncoding(std::string_view encoding, std::string_view utf8, std::uint8_t piece_seed) {
  const Reference expected = ConvertAtOnce(encoding, "UTF-8", utf8);
  std::string encoded;
  try {
    OutputEncoder encoder(encoding, "output");
    // Pieces of 1 to 16 bytes, so that characters are cut anywhere.
    const std::size_t piece = 1 + piece_seed % 16;
    for (std::size_t start = 0; start < utf8.size(); start += piece) {
      encoded += encoder.Encode(utf8.substr(start, piece));
    }
    encoded += encoder.Finish();
  } catch (const Refusal& refusal) {
    Require(!expected.whole, "text that converts is not refused", [&] { return refusal.Message(); });
    return;
  }
  Require(expected.whole, "text that does not convert is refused", [&] { return Escaped(utf8); });
  Require(encoded == expected.converted, "the encoded pieces are what one call gives",
          [&] { return Escaped(utf8); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view encoding = kEncodings[data[0] % std::size(kEncodings)];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t piece = 1 + data[1] % 61;
  if (CheckDecoding(encoding, bytes, piece)) {
    // Back again, from text that is UTF-8 throughout.
    CheckEncoding(encoding, ConvertAtOnce("UTF-8", encoding, bytes).converted, data[1]);
  }
  // The same bytes behind a line that ends near the first block's end, so
  // that a character or a CR LF is cut there.
  const std::size_t shift = data[1] % 8;
  const std::size_t width = ConvertAtOnce(encoding, "UTF-8", "xx").converted.size() -
                            ConvertAtOnce(encoding, "UTF-8", "x").converted.size();
  static std::string behind_long_line;  // kept, so its storage is reused from run to run
  const std::string padding = std::string((kBlockBytes - 4 + shift) / width - 1, 'x') + "\n";
  const Reference padding_bytes = ConvertAtOnce(encoding, "UTF-8", padding);
  // UTF-16 writes its own byte order mark, which would stand in the middle.
  if (padding_bytes.whole && !padding_bytes.converted.starts_with("\xFF\xFE")) {
    behind_long_line.assign(padding_bytes.converted).append(shift % 2, 'x').append(bytes);
    CheckDecoding(encoding, behind_long_line, piece);
  }
  CheckEncoding(encoding, bytes, data[1]);
  return 0;
}
