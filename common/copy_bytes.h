#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The fixed-size moves below stay inside [from, from + count), but GCC cannot
// tell when the source is a short array and count a run-time value: it reports
// array-bounds errors for branches that such a count never takes.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif

// Copies count bytes like std::memmove (the ranges may overlap), but moves the
// short pieces that subtitle text is made of without a library call: every
// byte is loaded before any is stored, and nothing outside the two ranges is
// touched.
inline void CopyBytes(char* to, const char* from, std::size_t count) {
  if (count <= 16) {
    if (count >= 8) {
      std::uint64_t head;
      std::uint64_t tail;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + count - 8, 8);
      std::memcpy(to, &head, 8);
      std::memcpy(to + count - 8, &tail, 8);
    } else if (count >= 4) {
      std::uint32_t head;
      std::uint32_t tail;
      std::memcpy(&head, from, 4);
      std::memcpy(&tail, from + count - 4, 4);
      std::memcpy(to, &head, 4);
      std::memcpy(to + count - 4, &tail, 4);
    } else if (count > 0) {
      const char first = from[0];
      const char middle = from[count / 2];
      const char last = from[count - 1];
      to[0] = first;
      to[count / 2] = middle;
      to[count - 1] = last;
    }
    return;
  }
  if (count <= 64) {
    // Four blocks of sixteen at 0, min(16, count - 16), max(count - 32, 0) and
    // count - 16 cover every count from 17 to 64: no branch on where in that
    // range the count lies, which text lengths leave to chance.
    const std::size_t second = std::min<std::size_t>(16, count - 16);
    const std::size_t third = count > 32 ? count - 32 : 0;
    std::uint64_t words[8];
    std::memcpy(&words[0], from, 16);
    std::memcpy(&words[2], from + second, 16);
    std::memcpy(&words[4], from + third, 16);
    std::memcpy(&words[6], from + count - 16, 16);
    std::memcpy(to, &words[0], 16);
    std::memcpy(to + second, &words[2], 16);
    std::memcpy(to + third, &words[4], 16);
    std::memcpy(to + count - 16, &words[6], 16);
    return;
  }
  std::memmove(to, from, count);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
