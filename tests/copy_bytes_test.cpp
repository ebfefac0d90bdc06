/*
 * Checks CopyBytes against results built with std::string, for each count from 0 to 80, on
 * separate and on overlapping ranges.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "common/copy_bytes.h"

namespace {

// Distinct bytes, so that a byte from the wrong place shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // The pattern repeats only after 53 bytes, so a copy that is off by 16 or 32 bytes cannot pass
  // unnoticed.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('A' + i % 53);
  return bytes;
}

TEST(CopyBytes, CopiesEveryCountAndTouchesNothingElse) {
  const std::string source = Pattern(100);
  for (std::size_t count = 0; count <= 80; ++count) {
    std::string target(100, '.');
    // The offsets 7 and 3 differ, and at least 13 dots remain behind the copy to reveal an
    // overrun.
    CopyBytes(target.data() + 7, source.data() + 3, count);
    const std::string expected =
        std::string(7, '.') + source.substr(3, count) + std::string(93 - count, '.');
    EXPECT_EQ(target, expected) << count;
  }
}

TEST(CopyBytes, OverlappingRangesMoveLikeMemmove) {
  for (std::size_t count = 0; count <= 80; ++count) {
    for (const std::ptrdiff_t shift : {-9, -1, 1, 5, 17}) {
      std::string bytes = Pattern(120);
      std::string expected = bytes;
      // Leaves room on both sides: targets run from 11 up to 37 + 80 = 117 of 120 bytes.
      const std::size_t from = 20;
      const auto to = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(from) + shift);
      expected.replace(to, count, bytes.substr(from, count));
      CopyBytes(bytes.data() + to, bytes.data() + from, count);
      EXPECT_EQ(bytes, expected) << count << " shifted by " << shift;
    }
  }
}

}  // namespace
