#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Where a markup tag that a line keeps as text ends: at begin stands '<' or
// '{' closed later on the line ("<i>", "{\an8}", "{y:i}"); else begin itself.
inline std::size_t EndOfMarkupAt(std::string_view line, std::size_t begin) {
  const char open = line[begin];
  if (open != '<' && open != '{') return begin;
  const std::size_t close = line.find(open == '<' ? '>' : '}', begin + 1);
  return close == std::string_view::npos ? begin : close + 1;
}

// The bytes of a word of eight that continue a sequence (10xxxxxx).
inline std::size_t ContinuingBytes(std::uint64_t bytes) {
  // Bit 7 of each byte where bit 7 is set and bit 6 is not.
  const std::uint64_t marks = bytes & ~(bytes << 1) & 0x8080808080808080ULL;
  // One per marked byte, summed into the top byte.
  return static_cast<std::size_t>(((marks >> 7) * 0x0101010101010101ULL) >> 56);
}

// The code points of UTF-8 text: its bytes but those that continue a
// sequence, counted eight bytes at a time.
inline std::size_t CodePointCount(std::string_view text) {
  std::size_t continuing = 0;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, text.data() + at, 8);
    continuing += ContinuingBytes(bytes);
  }
  const std::size_t left = text.size() - at;
  if (left != 0 && at != 0) {
    // The last eight bytes, those counted already shifted out.
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, text.data() + text.size() - 8, 8);
    const int counted_bits = static_cast<int>(8 * (8 - left));
    bytes = std::endian::native == std::endian::little ? bytes >> counted_bits
                                                       : bytes << counted_bits;
    return text.size() - continuing - ContinuingBytes(bytes);
  }
  for (; at < text.size(); ++at) continuing += (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
  return text.size() - continuing;
}

// Whether each byte of a line is a character of its own: ASCII, and no '<'
// or '{' that may open markup; tested eight bytes at a time.
inline bool EachByteIsACharacter(std::string_view line) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  // The high bit of a byte that is zero, and of none that is not: the sum of
  // the bytes that may be found is zero where none is.
  const auto zero_bytes = [](std::uint64_t bytes) { return (bytes - kOnes) & ~bytes & kHighBits; };
  const auto found = [&](std::uint64_t bytes) {
    return (bytes & kHighBits) | zero_bytes(bytes ^ (kOnes * '<')) | zero_bytes(bytes ^ (kOnes * '{'));
  };
  const std::size_t size = line.size();
  if (size < 8) {
    for (const char c : line) {
      if (static_cast<unsigned char>(c) >= 0x80 || c == '<' || c == '{') return false;
    }
    return true;
  }
  const auto word_at = [&line](std::size_t at) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, line.data() + at, 8);
    return bytes;
  };
  std::uint64_t any = 0;
  std::size_t at = 0;
  // Past 32 bytes, eight at a time until 32 are left.
  for (; size - at > 32; at += 8) any |= found(word_at(at));
  // The last 8 to 32 bytes in four words, some seen twice, whatever their
  // count: a count now on one side of a multiple of 8, now on the other, sends
  // no guess of a branch the wrong way.
  const std::size_t left = size - at;
  const std::size_t second = at + std::min<std::size_t>(8, left - 8);
  const std::size_t third = at + std::max<std::size_t>(left, 16 + second - at) - 16;
  any |= found(word_at(at)) | found(word_at(second)) | found(word_at(third)) |
         found(word_at(size - 8));
  return any == 0;
}

// The characters a reader sees in a line: its code points, spaces counted,
// the markup it keeps as text not.
inline std::size_t VisibleCharacters(std::string_view line) {
  // Most lines are such.
  if (EachByteIsACharacter(line)) return line.size();
  std::size_t count = 0;
  // Most lines hold no markup: each code point is a character.
  if (line.find('<') == std::string_view::npos && line.find('{') == std::string_view::npos) {
    return CodePointCount(line);
  }
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t markup_end = EndOfMarkupAt(line, at);
    if (markup_end != at) {
      at = markup_end;
      continue;
    }
    if ((static_cast<unsigned char>(line[at]) & 0xC0) != 0x80) ++count;
    ++at;
  }
  return count;
}
