// Detection and every reader on any file contents, in every way of treating
// markup: no reader crashes or hangs, each cue's lines and style spans lie
// within what it holds, only the last cue says it is the last, and a reader
// holds a record of bounded size, however long the record in the input.

#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "formats/formats.h"
#include "formats/microdvd/microdvd_lines.h"
#include "pipeline/cue_reader.h"
#include "pipeline/held_cue.h"
#include "platform/input_file.h"
#include "platform/refusal.h"
#include "platform/runtime_error.h"
#include "platform/text_file_reader.h"
#include "support/fuzz_check.h"
#include "support/scratch_folder.h"

namespace {

// The longest text line the conversion keeps for these formats, and the byte
// more that tells a longer one, as the conversion opens its input.
constexpr std::size_t kLongestLine = MicroDvdRules::kLongestCleanLine + 1;

// Bytes a reader may take whatever the lines' length: its buffers, and the
// 64 KiB a SAMI block keeps, with its copies.
constexpr std::size_t kFixedBytes = 384 * 1024;

// Reading every byte a view shows lets the sanitizer see a view into freed memory.
std::size_t Touch(std::string_view text) {
  std::size_t sum = 0;
  for (const char c : text) sum += static_cast<unsigned char>(c);
  return sum;
}

void CheckCue(const Cue& cue, const Format& format) {
  Require(!cue.lines.empty(), "a cue has at least one line", [&] { return std::string(format.name); });
  Require(cue.lines.size() <= HeldCue::kMostLines, "a cue keeps at most the most lines",
          [&] { return std::string(format.name) + ": " + std::to_string(cue.lines.size()); });
  Require(cue.styles.empty() || cue.styles.size() == cue.lines.size(),
          "styles are given for every line or for none", [&] { return std::string(format.name); });
  Require(cue.alignment <= 9, "the alignment is a keypad position",
          [&] { return std::string(format.name) + ": " + std::to_string(cue.alignment); });
  Require(cue.start.IsFrame() == format.times_are_frames && cue.end.IsFrame() == format.times_are_frames,
          "times are frames exactly where the format holds frames",
          [&] { return std::string(format.name); });
  Require(format.times_are_frames ||
              (cue.start_frame_text.empty() && cue.end_frame_text.empty()),
          "only frame times have frame texts", [&] { return std::string(format.name); });
  std::size_t sum = Touch(cue.start_frame_text) + Touch(cue.end_frame_text);
  for (std::size_t index = 0; index < cue.lines.size(); ++index) {
    const std::string_view line = cue.lines[index];
    sum += Touch(line);
    if (cue.styles.empty()) continue;
    for (const StyleSpan& span : cue.styles[index]) {
      Require(span.begin <= span.end && span.end <= line.size(), "a style span lies in its line",
              [&] {
                return std::string(format.name) + ": [" + std::to_string(span.begin) + ", " +
                       std::to_string(span.end) + ") of " + std::to_string(line.size()) +
                       " bytes: " + Escaped(line);
              });
      sum += Touch(span.font);
    }
  }
  // Keeps the sums from being optimised away.
  Require(sum != SIZE_MAX, "the cue's bytes can be read");
}

// Reads the whole file with the format's reader; the cues come to at most
// one for each byte and one more, and the reader's memory stays below limit.
void ReadAll(const InputFile& file, std::size_t size, const Format& format,
             const ReaderSettings& settings, std::size_t limit) {
  TextFileReader input(file, TextFileReader::kBufferBytes, kLongestLine);
  const std::size_t before = __sanitizer_get_current_allocated_bytes();
  const auto held = [&] {
    const std::size_t now = __sanitizer_get_current_allocated_bytes();
    return now > before ? now - before : 0;
  };
  std::unique_ptr<CueReader> reader;
  try {
    reader = format.open(input, settings);
  } catch (const RuntimeError&) {
    Fail("opening a reader on a readable file does not fail", format.name);
  }
  std::size_t cues = 0;
  bool last_seen = false;
  try {
    while (const Cue* cue = reader->Next()) {
      Require(!last_seen, "no cue follows the one that says it is the last",
              [&] { return std::string(format.name); });
      Require(++cues <= size + 1, "a reader gives at most a cue per byte",
              [&] { return std::string(format.name); });
      CheckCue(*cue, format);
      last_seen = cue->is_last;
      Require(held() <= limit, "a reader holds a record of bounded size", [&] {
        return std::string(format.name) + ": " + std::to_string(held()) + " bytes held, " +
               std::to_string(limit) + " allowed";
      });
    }
  } catch (const Refusal&) {
    // A reader may refuse a malformed record; the input ends there.
    return;
  }
  Require(cues == 0 || last_seen, "the last cue says it is the last",
          [&] { return std::string(format.name); });
  Require(reader->Next() == nullptr, "the end stays the end", [&] { return std::string(format.name); });
}

// What a reader may hold for an input whose longest line is this long: two
// records (the one given and the one read ahead), each of the most lines,
// with room for the strings' growth, and the buffers.
std::size_t MemoryLimit(std::string_view bytes) {
  std::size_t longest = 0;
  std::size_t length = 0;
  for (const char c : bytes) {
    length = c == '\n' || c == '\r' ? 0 : length + 1;
    longest = std::max(longest, length);
  }
  longest = std::min(longest, kLongestLine);
  return kFixedBytes + 2 * 2 * HeldCue::kMostLines * (longest + 64);
}

// Larger than what a reader may hold where the lines are short, so that a
// reader that keeps a whole record is caught.
constexpr std::size_t kGrownBytes = 1024 * 1024;

// The input followed by its last line over and over: in most formats
// one record of endless text lines.
std::string GrownInput(std::string_view bytes) {
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.remove_suffix(1);
  const std::size_t stop = bytes.find_last_of("\r\n");
  const std::string_view last_line =
      stop == std::string_view::npos ? bytes : bytes.substr(stop + 1);
  std::string grown(bytes);
  grown += '\n';
  if (last_line.empty()) return grown;
  while (grown.size() < kGrownBytes) grown.append(last_line).append("\n");
  return grown;
}

constexpr StyleCodes kStyleCodes[] = {StyleCodes::kKeep, StyleCodes::kStrip,
                                      StyleCodes::kTranslate};

// The rate -r would give, for the times that count frames of a second.
constexpr double kFrameRate = 25;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static const std::string path = ScratchFile("input");
  WriteScratchFile(path, bytes);
  const std::size_t limit = MemoryLimit(bytes);
  const Format* detected = nullptr;
  {
    const InputFile file(path);
    detected = DetectFormat(file);
    for (const Format* listed : ReadFormats()) {
      const Format& format = *listed;
      for (const StyleCodes style_codes : kStyleCodes) {
        for (const bool remove_unknown_markup : {false, true}) {
          ReadAll(file, size, format,
                  {.style_codes = style_codes,
                   .remove_unknown_markup = remove_unknown_markup,
                   .frame_rate = kFrameRate},
                  limit);
        }
      }
    }
  }

  // One long record: the format detected, and one more that the first byte
  // picks, read in the mode that does the most. It takes most of the time, so
  // only one input in four, as the sum of its bytes says, gets it.
  if (size == 0 || Touch(bytes) % 4 != 0) return 0;
  const std::string grown = GrownInput(bytes);
  WriteScratchFile(path, grown);
  const InputFile file(path);
  const FormatRegistry formats = ReadFormats();
  const Format& picked = *formats[data[0] % formats.size()];
  const ReaderSettings busiest{.style_codes = StyleCodes::kTranslate,
                               .remove_unknown_markup = true,
                               .frame_rate = kFrameRate};
  for (const Format* format : {detected, &picked}) {
    if (format == nullptr) continue;
    ReadAll(file, grown.size(), *format, busiest, MemoryLimit(grown));
  }
  return 0;
}
