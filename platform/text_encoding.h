#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input_file.h"

// Character encodings by the names iconv knows (cp1250, latin1, UTF-16, ...):
// inputs decoded into UTF-8 before they are read, outputs encoded from the
// UTF-8 that the writers make.

// Whether iconv converts between name and UTF-8 both ways.
bool IsKnownEncoding(std::string_view name);

// The input's encoding, judged from all of its ASCII start and a mebibyte from
// the first block with other bytes (of a stream, from the start it keeps), by
// a name iconv knows: UTF-8 where it
// starts with the UTF-8 byte order mark or is UTF-8 there, ASCII where it is
// ASCII alone (but for the escapes of 7-bit encodings), else what uchardet
// finds ("WINDOWS-1250", "ISO-2022-JP", ...; ASCII for an empty input), empty
// when it cannot tell. uchardet is loaded then; where it is missing, a Refusal
// names the input and the package to install.
std::string DetectEncoding(const InputFile& input);

// The encoding that the input's byte order mark names ("UTF-8", "UTF-16LE",
// "UTF-16BE", "UTF-32LE", "UTF-32BE"); empty where it starts with none.
// FF FE 00 00 is UTF-32's mark before it is UTF-16's.
std::string_view ByteOrderMarkEncoding(const InputFile& input);

// Whether name (any spelling iconv takes: "utf16", "UTF-16", "utf-16le")
// names the encoding of a byte order mark; a name without the byte order
// ("UTF-16") names both orders.
bool NamesByteOrderMarkEncoding(std::string_view name, std::string_view marked);

// The input decoded from from_encoding into UTF-8, with no byte order mark,
// named as the input; memory stays flat. A file is decoded whole into a spool
// file, a stream as it is read (holding input). A byte that cannot be
// converted is refused (Refusal) by a message that names the input and its
// line: of a stream, when that byte is read.
std::unique_ptr<InputFile> DecodeToUtf8(std::shared_ptr<const InputFile> input,
                                        std::string_view from_encoding);

// How headers that name a character set name an encoding: its usual name
// ("windows-1250", "UTF-8", "ISO-8859-2"; any other as given) and its Windows
// code page number, where it has one.
struct CharacterSet {
  std::string name;
  std::optional<int> code_page;
};
CharacterSet CharacterSetOf(std::string_view encoding);

// Encodes UTF-8 text, block by block, into another encoding. A character the
// encoding cannot hold is refused (Refusal) by a message that names the file
// and the line it would be on.
class OutputEncoder {
 public:
  OutputEncoder(std::string_view to_encoding, std::string file_name);
  ~OutputEncoder();
  OutputEncoder(const OutputEncoder&) = delete;
  OutputEncoder& operator=(const OutputEncoder&) = delete;

  // The encoded block, valid until the call after next (the two alternate, so
  // that one is written while the next is made). A character cut short at the
  // end of the block waits for the next one.
  std::string_view Encode(std::string_view utf8);
  // What ends the encoded text (a stateful encoding's return to its first
  // state); refuses a character left cut short.
  std::string_view Finish();

 private:
  // Encodes source into the next buffer; a character cut short at its end
  // becomes the carry.
  std::string_view EncodeText(std::string_view source, bool at_end);

  struct Converter;
  std::unique_ptr<Converter> converter_;
  std::string to_encoding_;
  std::string file_name_;
  // A character cut short at the end of the last block.
  std::string carry_;
  std::string encoded_[2];
  int next_buffer_ = 0;
  std::uint64_t lines_done_ = 0;
};

// Converts short texts whole from one encoding into another (iconv names),
// as a format that names the encoding of its fields needs. Refuses
// (Refusal) a conversion iconv does not know.
class TextConversion {
 public:
  TextConversion(std::string_view to_encoding, std::string_view from_encoding);
  ~TextConversion();
  TextConversion(const TextConversion&) = delete;
  TextConversion& operator=(const TextConversion&) = delete;

  // Appends text converted to out; false where a character of text has no
  // counterpart or is cut short, and out then holds what came before it.
  bool Convert(std::string_view text, std::string& out);

 private:
  struct Converter;
  std::unique_ptr<Converter> converter_;
};
