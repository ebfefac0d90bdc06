#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text_file_reader.h"

// How style codes ({y:i}, {c:$BBGGRR}, a leading "/") in a cue's text are read.
enum class StyleCodes : std::uint8_t {
  kKeep,       // they stay text, as the dialogue has them
  kStrip,      // taken out of the text, and nothing more
  kTranslate,  // taken out, and handed on as style spans and the cue's alignment
};

// The rules that one conversion reads its MicroDVD input by. The defaults
// are the dialogue's; batch mode chooses others by its options.
struct MicroDvdRules {
  // What a line is kept up to under Clean().
  static constexpr std::size_t kLongestCleanLine = 64 * 1024;

  // As today's players read real-world files: every rule on, the codes translated.
  static constexpr MicroDvdRules Clean() {
    return {.break_at_every_bar = true,
            .skip_blank_lines = true,
            .style_codes = StyleCodes::kTranslate,
            .longest_line = kLongestCleanLine,
            .cut_at_character_boundary = true,
            .warn_of_disorder = true};
  }

  // Every "|" ends a display line; else only the first does.
  bool break_at_every_bar = false;
  // Blank and whitespace-only lines, wherever they stand, are no cues: they
  // pass the shape test and are not written or numbered.
  bool skip_blank_lines = false;
  StyleCodes style_codes = StyleCodes::kKeep;
  // Lines are kept up to this many bytes, the rest of a longer one skipped.
  std::size_t longest_line = TextFileReader::kDialogueLineBytes;
  // A longer line is cut where a UTF-8 character begins, and a warning names
  // the first such line.
  bool cut_at_character_boundary = false;
  // A warning names the first cue that starts before the one above it or
  // ends before it starts; the cues are written as they come all the same.
  bool warn_of_disorder = false;

  // The bytes of a line that the input is read with: where a longer line is
  // cut, one byte more, to tell it from one of the longest.
  std::size_t LineBytesRead() const { return longest_line + (cut_at_character_boundary ? 1 : 0); }
};

// Empty, or nothing but blanks and tabs.
bool IsBlankLine(std::string_view line);
// The line cut to at most longest bytes where a UTF-8 character begins.
std::string_view CutAtCharacterBoundary(std::string_view line, std::size_t longest);
