// Usage: rivlet_plain_loop microdvd-srt|microdvd-mpl2|srt-srt INPUT OUTPUT
// A plain single-pass converter of the benchmark's files, the yardstick that
// rivlet's times are judged by: one read and one write buffer, memchr for the
// line ends and no check of anything. The output's room is taken ahead in
// steps as large as what was written so far, as rivlet's file writer does.
//   microdvd-srt   MicroDVD at 25 frames a second into SubRip ("{458}{592}a|b"
//                  becomes "1", "00:00:18,320 --> 00:00:23,680", "a", "b" and a
//                  blank line, CR LF each), what `rivlet -f srt -r 25` writes;
//   microdvd-mpl2  MicroDVD at 25 frames a second into MPL2 ("[183][236]a|b"
//                  and CR LF), what `rivlet -f mpl2 -r 25` writes;
//   srt-srt        SubRip as rivlet writes it (CR LF lines, hours below 100)
//                  into SubRip: each cue numbered anew, its times read and
//                  written again, its text copied.
// It trusts its input: a file of another shape gives nonsense or stops early.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kInputBytes = 1 << 16;
constexpr std::size_t kOutputBytes = 1 << 20;
// Room past the buffer's end for a cue's output and eight-byte stores.
constexpr std::size_t kSlack = 1 << 16;

char input[kInputBytes + kSlack];
char output[kOutputBytes + kSlack];
std::size_t output_used = 0;
int output_descriptor = -1;
// The bytes written, and the end of the room asked for them; whether any
// was taken, which the end then cuts back.
off_t output_written = 0;
off_t output_reserved = 0;
bool output_reserves = false;

void Fail(const char* what) {
  std::perror(what);
  std::exit(2);
}

void Flush() {
  const off_t end = output_written + static_cast<off_t>(output_used);
  if (end > output_reserved) {
    const off_t length = std::min<off_t>(end, off_t{64} << 20) + (end - output_reserved);
    // A file system (or a device) that takes no reservation is written all the same.
    if (fallocate(output_descriptor, 0, output_reserved, length) == 0) output_reserves = true;
    output_reserved += length;
  }
  output_written = end;
  for (std::size_t done = 0; done < output_used;) {
    const ssize_t written = write(output_descriptor, output + done, output_used - done);
    if (written <= 0) Fail("write");
    done += static_cast<std::size_t>(written);
  }
  output_used = 0;
}

// Eight decimal digit values of value (below 10^8), the first digit lowest.
std::uint64_t EightDigitValues(std::uint32_t value) {
  const std::uint64_t halves = value / 10000 | std::uint64_t{value % 10000} << 32;
  const std::uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007F;
  const std::uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
  const std::uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000F;
  return tens | (pairs - tens * 10) << 8;
}

// value in decimal with at least least_digits digits (1 to 8); returns the end.
char* PutNumber(char* out, std::uint32_t value, unsigned least_digits) {
  const std::uint64_t digits = EightDigitValues(value);
  unsigned leading_zeros = digits == 0 ? 8 : static_cast<unsigned>(__builtin_ctzll(digits)) / 8;
  if (leading_zeros > 8 - least_digits) leading_zeros = 8 - least_digits;
  const std::uint64_t word = (digits + 0x3030303030303030) >> (8 * leading_zeros);
  std::memcpy(out, &word, sizeof word);
  return out + 8 - leading_zeros;
}

// The bytes of word equal to byte, each as its high bit; the lowest is exact.
std::uint64_t BytesEqual(std::uint64_t word, char byte) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  const std::uint64_t differences = word ^ (kOnes * static_cast<unsigned char>(byte));
  return (differences - kOnes) & ~differences & (kOnes << 7);
}

// The frame number of one to eight digits at at, before its "}", without a
// branch on its length: the digits moved to the top of a word, below them
// zeros, then summed in pairs, fours and eights.
std::uint32_t TakeFrame(const char*& at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  const unsigned length = static_cast<unsigned>(__builtin_ctzll(BytesEqual(word, '}'))) / 8;
  at += length;
  const unsigned shift = 8 * (8 - length);
  std::uint64_t digits = (word << shift) - (0x3030303030303030 << shift);
  digits = digits * 10 + (digits >> 8);
  return static_cast<std::uint32_t>(
      ((digits & 0x000000FF000000FF) * (100 + (1000000ULL << 32)) +
       ((digits >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32))) >>
      32);
}

unsigned Digits(const char* at, unsigned count) {
  unsigned value = 0;
  for (unsigned digit = 0; digit < count; ++digit)
    value = value * 10 + static_cast<unsigned>(at[digit] - '0');
  return value;
}

// "HH:MM:SS,mmm" at at, in milliseconds.
std::uint32_t ClockAt(const char* at) {
  return ((Digits(at, 2) * 60 + Digits(at + 3, 2)) * 60 + Digits(at + 6, 2)) * 1000 +
         Digits(at + 9, 3);
}

// "00" to "99".
constexpr struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (int value = 0; value < 100; ++value) {
      text[2 * value] = static_cast<char>('0' + value / 10);
      text[2 * value + 1] = static_cast<char>('0' + value % 10);
    }
  }
} kDigitPairs;

void PutPair(char* out, std::uint32_t value) { std::memcpy(out, kDigitPairs.text + 2 * value, 2); }

// Hours below 100: "HH:MM:SS,mmm".
char* PutClock(char* out, std::uint32_t milliseconds) {
  const std::uint32_t seconds = milliseconds / 1000;
  const std::uint32_t thousandths = milliseconds % 1000;
  PutPair(out, seconds / 3600);
  out[2] = ':';
  PutPair(out + 3, seconds / 60 % 60);
  out[5] = ':';
  PutPair(out + 6, seconds % 60);
  out[8] = ',';
  out[9] = static_cast<char>('0' + thousandths / 100);
  PutPair(out + 10, thousandths % 100);
  return out + 12;
}

// The line that begins at at, before its CR LF or LF, if its end is in [at, end).
bool NextLine(const char* at, const char* end, const char*& line_end, const char*& next) {
  const auto* const stop =
      static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
  if (stop == nullptr) return false;
  line_end = stop > at && stop[-1] == '\r' ? stop - 1 : stop;
  next = stop + 1;
  return true;
}

void CopyLine(char*& out, const char* from, const char* to) {
  const auto length = static_cast<std::size_t>(to - from);
  std::memcpy(out, from, length);
  out += length;
  out[0] = '\r';
  out[1] = '\n';
  out += 2;
}

// Converts the whole records in [at, end); returns where the first one that
// does not end there begins.
const char* ConvertMicroDvdToMpl2(const char* at, const char* end) {
  const char* line_end;
  const char* next;
  while (NextLine(at, end, line_end, next)) {
    const char* cursor = at + 1;
    const std::uint32_t start = TakeFrame(cursor);
    cursor += 2;
    const std::uint32_t stop = TakeFrame(cursor);
    ++cursor;
    char* out = output + output_used;
    // A frame at 25 frames a second is 4 hundredths; MPL2 writes whole tenths.
    *out++ = '[';
    out = PutNumber(out, start * 4 / 10, 2);
    *out++ = ']';
    *out++ = '[';
    out = PutNumber(out, stop * 4 / 10, 2);
    *out++ = ']';
    CopyLine(out, cursor, line_end);
    output_used = static_cast<std::size_t>(out - output);
    if (output_used > kOutputBytes) Flush();
    at = next;
  }
  return at;
}

std::uint32_t cue_number = 0;

// As ConvertMicroDvdToMpl2, into SubRip: every "|" of the text a line break.
const char* ConvertMicroDvdToSubRip(const char* at, const char* end) {
  // The text is copied eight bytes at a time up to its line feed: only lines
  // that end before the last line feed of the buffer are taken.
  const auto* const last_feed =
      static_cast<const char*>(memrchr(at, '\n', static_cast<std::size_t>(end - at)));
  if (last_feed == nullptr) return at;
  while (at <= last_feed) {
    const char* cursor = at + 1;
    const std::uint32_t start = TakeFrame(cursor);
    cursor += 2;
    const std::uint32_t stop = TakeFrame(cursor);
    ++cursor;
    char* out = output + output_used;
    out = PutNumber(out, ++cue_number, 1);
    *out++ = '\r';
    *out++ = '\n';
    // A frame at 25 frames a second is 40 milliseconds.
    out = PutClock(out, start * 40);
    std::memcpy(out, " --> ", 5);
    out = PutClock(out + 5, stop * 40);
    *out++ = '\r';
    *out++ = '\n';
    for (;;) {
      std::uint64_t words[2];
      std::memcpy(words, cursor, sizeof words);
      std::memcpy(out, words, sizeof words);
      const std::uint64_t low = BytesEqual(words[0], '|') | BytesEqual(words[0], '\n');
      const std::uint64_t high = BytesEqual(words[1], '|') | BytesEqual(words[1], '\n');
      if ((low | high) == 0) {
        cursor += sizeof words;
        out += sizeof words;
        continue;
      }
      const unsigned offset = low != 0 ? static_cast<unsigned>(__builtin_ctzll(low)) / 8
                                       : 8 + static_cast<unsigned>(__builtin_ctzll(high)) / 8;
      cursor += offset;
      out += offset;
      if (*cursor == '\n') break;
      out[0] = '\r';
      out[1] = '\n';
      out += 2;
      ++cursor;
    }
    // The CR of a CR LF was copied with the text.
    if (out[-1] == '\r') --out;
    std::memcpy(out, "\r\n\r\n", 4);
    out += 4;
    output_used = static_cast<std::size_t>(out - output);
    if (output_used > kOutputBytes) Flush();
    at = cursor + 1;
  }
  return at;
}

const char* ConvertSubRip(const char* at, const char* end, bool input_ended) {
  const char* line_end;
  const char* next;
  // A cue: its number, its times ("HH:MM:SS,mmm --> HH:MM:SS,mmm"), its text
  // lines up to a blank line or the end, copied as they are.
  while (NextLine(at, end, line_end, next)) {
    const char* const times = next;
    if (!NextLine(times, end, line_end, next)) break;
    const char* const text = next;
    const char* cursor = text;
    bool whole = false;
    while (NextLine(cursor, end, line_end, next)) {
      const bool blank = line_end == cursor;
      cursor = next;
      if (blank) {
        whole = true;
        break;
      }
    }
    // A cue that runs past the buffer is converted once it is whole.
    if (!whole && !(input_ended && cursor == end)) break;
    char* out = output + output_used;
    out = PutNumber(out, ++cue_number, 1);
    *out++ = '\r';
    *out++ = '\n';
    out = PutClock(out, ClockAt(times));
    std::memcpy(out, " --> ", 5);
    out = PutClock(out + 5, ClockAt(times + 17));
    *out++ = '\r';
    *out++ = '\n';
    std::memcpy(out, text, static_cast<std::size_t>(cursor - text));
    out += cursor - text;
    output_used = static_cast<std::size_t>(out - output);
    if (output_used > kOutputBytes) Flush();
    at = cursor;
  }
  return at;
}

}  // namespace

int main(int argc, char** argv) {
  enum class Conversion { kMicroDvdToSubRip, kMicroDvdToMpl2, kSubRipToSubRip };
  Conversion conversion;
  if (argc == 4 && std::strcmp(argv[1], "microdvd-srt") == 0) {
    conversion = Conversion::kMicroDvdToSubRip;
  } else if (argc == 4 && std::strcmp(argv[1], "microdvd-mpl2") == 0) {
    conversion = Conversion::kMicroDvdToMpl2;
  } else if (argc == 4 && std::strcmp(argv[1], "srt-srt") == 0) {
    conversion = Conversion::kSubRipToSubRip;
  } else {
    std::fputs("usage: rivlet_plain_loop microdvd-srt|microdvd-mpl2|srt-srt INPUT OUTPUT\n",
               stderr);
    return 2;
  }
  const int input_descriptor = open(argv[2], O_RDONLY);
  if (input_descriptor < 0) Fail(argv[2]);
  output_descriptor = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (output_descriptor < 0) Fail(argv[3]);
  std::size_t held = 0;
  for (;;) {
    const ssize_t got = read(input_descriptor, input + held, kInputBytes - held);
    if (got < 0) Fail("read");
    held += static_cast<std::size_t>(got);
    const char* const end = input + held;
    const char* const rest =
        conversion == Conversion::kMicroDvdToSubRip ? ConvertMicroDvdToSubRip(input, end)
        : conversion == Conversion::kMicroDvdToMpl2 ? ConvertMicroDvdToMpl2(input, end)
                                                     : ConvertSubRip(input, end, got == 0);
    held = static_cast<std::size_t>(end - rest);
    std::memmove(input, rest, held);
    if (got == 0) break;
  }
  Flush();
  if (output_reserves && ftruncate(output_descriptor, output_written) != 0) Fail("ftruncate");
  if (close(output_descriptor) != 0) Fail("close");
  return 0;
}
