// Usage: rivlet_plain_loop mpl2|srt INPUT OUTPUT
// The least work a conversion of the benchmark's files can do, for a floor to
// judge rivlet's times by on the machine at hand: one read and one write
// buffer, memchr for the line ends and no check of anything.
//   mpl2  MicroDVD at 25 frames a second into MPL2 ("{458}{592}a|b" becomes
//         "[183][236]a|b" and CR LF), byte for byte what `rivlet -f mpl2 -r 25` writes;
//   srt   SubRip as rivlet writes it (CR LF lines, hours below 100) into SubRip:
//         each cue numbered anew, its times read and written again, its text copied.
// It trusts its input: a file of another shape gives nonsense or stops early.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kInputBytes = 1 << 18;
constexpr std::size_t kOutputBytes = 1 << 16;
// Room past the buffer's end for a cue's output and eight-byte stores.
constexpr std::size_t kSlack = 1 << 16;

char input[kInputBytes + kSlack];
char output[kOutputBytes + kSlack];
std::size_t output_used = 0;
int output_descriptor = -1;

void Fail(const char* what) {
  std::perror(what);
  std::exit(2);
}

void Flush() {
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

std::uint32_t TakeNumber(const char*& at) {
  std::uint32_t value = 0;
  while (static_cast<unsigned>(*at - '0') < 10)
    value = value * 10 + static_cast<unsigned>(*at++ - '0');
  return value;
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

// Hours below 100: "HH:MM:SS,mmm".
char* PutClock(char* out, std::uint32_t milliseconds) {
  const std::uint32_t seconds = milliseconds / 1000;
  const std::uint32_t fields[4] = {seconds / 3600, seconds / 60 % 60, seconds % 60,
                                   milliseconds % 1000};
  for (unsigned field = 0; field < 3; ++field) {
    out[0] = static_cast<char>('0' + fields[field] / 10);
    out[1] = static_cast<char>('0' + fields[field] % 10);
    out[2] = field == 2 ? ',' : ':';
    out += 3;
  }
  out[0] = static_cast<char>('0' + fields[3] / 100);
  out[1] = static_cast<char>('0' + fields[3] / 10 % 10);
  out[2] = static_cast<char>('0' + fields[3] % 10);
  return out + 3;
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
const char* ConvertMicroDvd(const char* at, const char* end) {
  const char* line_end;
  const char* next;
  while (NextLine(at, end, line_end, next)) {
    const char* cursor = at + 1;
    const std::uint32_t start = TakeNumber(cursor);
    cursor += 2;
    const std::uint32_t stop = TakeNumber(cursor);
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
  if (argc != 4 || (std::strcmp(argv[1], "mpl2") != 0 && std::strcmp(argv[1], "srt") != 0)) {
    std::fputs("usage: rivlet_plain_loop mpl2|srt INPUT OUTPUT\n", stderr);
    return 2;
  }
  const bool subrip = std::strcmp(argv[1], "srt") == 0;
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
        subrip ? ConvertSubRip(input, end, got == 0) : ConvertMicroDvd(input, end);
    held = static_cast<std::size_t>(end - rest);
    std::memmove(input, rest, held);
    if (got == 0) break;
  }
  Flush();
  if (close(output_descriptor) != 0) Fail("close");
  return 0;
}
