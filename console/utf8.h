#pragma once

#include <cstddef>
#include <string_view>

// Byte-level rules of UTF-8, as far as the console needs them to count and
// remove whole characters. Bytes that form no valid sequence count one each.
namespace utf8 {

inline bool IsContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence that this byte starts: 1 for ASCII and for any
// byte that cannot start a sequence.
inline std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// The bytes of the character at the end of text: its lead byte with all its
// continuation bytes, or the last byte alone when they do not form one.
inline std::size_t LastCharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t continuations = 0;
  while (continuations < 3 && continuations < text.size() &&
         IsContinuationByte(static_cast<unsigned char>(text[text.size() - 1 - continuations]))) {
    ++continuations;
  }
  if (continuations == text.size()) return 1;
  const auto lead = static_cast<unsigned char>(text[text.size() - 1 - continuations]);
  return SequenceLength(lead) == continuations + 1 ? continuations + 1 : 1;
}

// The bytes of the character that starts text (see LastCharacterLength).
inline std::size_t FirstCharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  const std::size_t length = SequenceLength(static_cast<unsigned char>(text[0]));
  if (length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuationByte(static_cast<unsigned char>(text[i]))) return 1;
  }
  return length;
}

// The start of a character whose continuation bytes have not all come yet.
inline bool IsUnfinishedCharacter(std::string_view text) {
  if (text.empty() || SequenceLength(static_cast<unsigned char>(text[0])) <= text.size()) {
    return false;
  }
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (!IsContinuationByte(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// Characters as a terminal shows them, counted as FirstCharacterLength walks.
inline std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  while (!text.empty()) {
    text.remove_prefix(FirstCharacterLength(text));
    ++count;
  }
  return count;
}

}  // namespace utf8
