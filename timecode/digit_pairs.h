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
inline std::uint64_t DigitPair(unsigned value) {
  std::uint16_t pair;
  std::memcpy(&pair, &kDigitPairs[2 * value], sizeof pair);
  if constexpr (std::endian::native == std::endian::big) pair = __builtin_bswap16(pair);
  return pair;
}

// Stores the two digits of value (below 100) at out.
inline void PutTwoDigits(char* out, unsigned value) {
  std::memcpy(out, &kDigitPairs[2 * value], 2);
}
