#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Every number below 100 as its two decimal digits, tens first.
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t value = 0; value < 100; ++value) {
    pairs[2 * value] = static_cast<char>('0' + value / 10);
    pairs[2 * value + 1] = static_cast<char>('0' + value % 10);
  }
  return pairs;
}();

// The two digits of value (below 100) in the low 16 bits, the tens digit
// lowest, for texts built in a register with their first character lowest.
inline std::uint64_t DigitPair(std::size_t value) {
  std::uint16_t pair;
  std::memcpy(&pair, &kDigitPairs[2 * value], sizeof pair);
  if constexpr (std::endian::native == std::endian::big) pair = __builtin_bswap16(pair);
  return pair;
}

// Stores the two digits of value (below 100) at out.
inline void PutTwoDigits(char* out, std::size_t value) {
  std::memcpy(out, &kDigitPairs[2 * value], 2);
}

// The eight decimal digits of value (below 10^8) as numbers 0 to 9 in the
// bytes, the first lowest on a little-endian machine. All lanes at once:
// halves of four digits in 32 bits, pairs in 16, digits in 8, each division
// by a multiplication and a shift that is exact for the lane's range and
// spills into no other lane.
inline std::uint64_t EightDigitValues(std::uint32_t value) {
  const std::uint64_t halves = value / 10000 | std::uint64_t{value % 10000} << 32;
  const std::uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007F;
  const std::uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
  const std::uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000F;
  return tens | (pairs - tens * 10) << 8;
}

// The decimal digits of value without leading zeros ("0" for zero), stored at
// out, which has room for ten; returns their end. Below 10^8 all eight digits
// at once, else two digits a step from the last, where a general formatter
// divides by ten and counts the digits first.
inline char* PutDecimal(char* out, std::uint32_t value) {
  static constexpr std::uint32_t kUint32PowersOfTen[] = {
      1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  // The count is floor(bit width * log10(2)) or one more; 1233 / 4096 is
  // log10(2) closely enough for 32 bits. Zero counts as one, written "0".
  const auto at_least = static_cast<std::size_t>(std::bit_width(value | 1) * 1233 >> 12);
  const std::size_t digits = at_least + ((value | 1) >= kUint32PowersOfTen[at_least] ? 1 : 0);
  char* const end = out + digits;
  if (std::endian::native == std::endian::little && value < 100000000) {
    // Shifted down past the leading zeros; the bytes stored past the end are
    // within the ten.
    const std::uint64_t word = (EightDigitValues(value) + 0x3030303030303030) >> 8 * (8 - digits);
    std::memcpy(out, &word, sizeof word);
    return end;
  }
  char* at = end;
  for (; value >= 100; value /= 100) {
    at -= 2;
    PutTwoDigits(at, value % 100);
  }
  if (value >= 10) {
    PutTwoDigits(at - 2, value);
  } else {
    at[-1] = static_cast<char>('0' + value);
  }
  return end;
}
