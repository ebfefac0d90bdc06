#include <algorithm>
#include <cstdint>
#include <exception>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "input/microdvd.h"
#include "platform/text_file_reader.h"

namespace {

// What the lines that begin in one stretch of the file show, the first that
// decides the answer: a line that is no cue line and is not the last, or the
// end of the input.
enum class StretchVerdict { kAllCueLines, kNonCueLine, kInputEnded };

// The lines that begin before end, from where the reader stands. The last line
// of the input is never examined: it may be a trailer such as "END".
StretchVerdict CheckLinesBeginningBefore(TextFileReader& file, std::uint64_t end) {
  StretchVerdict verdict = StretchVerdict::kAllCueLines;
  file.ForEachLineBefore(end, [&verdict](std::string_view line, std::uint64_t, bool is_last) {
    if (is_last) {
      verdict = StretchVerdict::kInputEnded;
    } else if (!IsCueLine(line)) {
      verdict = StretchVerdict::kNonCueLine;
    }
    return verdict == StretchVerdict::kAllCueLines;
  });
  return verdict;
}

// The lines that begin in [begin, end), begin past the first byte of the
// lines. Where the input ends before the first of them, the stretch holding
// the start of the last line sees the end.
StretchVerdict CheckStretch(const InputFile& input, std::uint64_t begin, std::uint64_t end) {
  TextFileReader file(input);
  if (!file.RestartAtLineFrom(begin, end)) return StretchVerdict::kAllCueLines;
  return CheckLinesBeginningBefore(file, end);
}

constexpr std::uint64_t kLeastStretchBytes = 1 << 19;
constexpr unsigned kMostStretches = 8;

// The shape test of the file, from where the new reader stands, in that many stretches.
bool CheckInStretches(TextFileReader& file, unsigned stretch_count) {
  const std::uint64_t size = file.FileSize();
  // Past a byte order mark; every stretch holds at least one byte, so each one
  // after the first begins past the first line's first byte.
  const std::uint64_t data_start = file.Offset();
  const std::uint64_t data_size = size > data_start ? size - data_start : 0;
  stretch_count = static_cast<unsigned>(
      std::clamp<std::uint64_t>(stretch_count, 1, std::max<std::uint64_t>(1, data_size)));
  std::vector<std::uint64_t> bounds;
  for (unsigned stretch = 0; stretch <= stretch_count; ++stretch) {
    bounds.push_back(data_start + data_size * stretch / stretch_count);
  }
  // Each stretch after the first has a reader and a thread of its own; the
  // verdicts are then taken in file order, as one reader would meet them.
  std::vector<StretchVerdict> verdicts(stretch_count, StretchVerdict::kAllCueLines);
  std::vector<std::exception_ptr> failures(stretch_count);
  const auto check_stretch = [&](unsigned stretch) {
    try {
      verdicts[stretch] = CheckStretch(file.File(), bounds[stretch], bounds[stretch + 1]);
    } catch (...) {
      failures[stretch] = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  // Reserved first: a vector that grew by throwing would leave running threads unjoined.
  helpers.reserve(stretch_count);
  for (unsigned stretch = 1; stretch < stretch_count; ++stretch) {
    try {
      helpers.emplace_back(check_stretch, stretch);
    } catch (const std::system_error&) {
      // No thread to be had: this one tests the stretch.
      check_stretch(stretch);
    }
  }
  try {
    verdicts[0] = CheckLinesBeginningBefore(file, stretch_count == 1 ? size + 1 : bounds[1]);
  } catch (...) {
    failures[0] = std::current_exception();
  }
  for (std::thread& helper : helpers) helper.join();
  for (unsigned stretch = 0; stretch < stretch_count; ++stretch) {
    if (failures[stretch]) std::rethrow_exception(failures[stretch]);
    if (verdicts[stretch] != StretchVerdict::kAllCueLines) {
      return verdicts[stretch] == StretchVerdict::kInputEnded;
    }
  }
  return true;
}

}  // namespace

bool IsMicroDvdFileInStretches(const InputFile& input, unsigned stretch_count) {
  TextFileReader file(input);
  return CheckInStretches(file, stretch_count);
}

bool IsMicroDvdFile(const InputFile& input) {
  // A large file is tested in stretches side by side: the test reads the whole
  // file before the dialogue goes on.
  TextFileReader file(input);
  const unsigned hardware_threads = std::max(1u, std::thread::hardware_concurrency());
  const std::uint64_t stretches =
      std::min<std::uint64_t>({kMostStretches, hardware_threads,
                               std::max<std::uint64_t>(1, file.FileSize() / kLeastStretchBytes)});
  return CheckInStretches(file, static_cast<unsigned>(stretches));
}
