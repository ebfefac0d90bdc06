#pragma once

#include <cstdint>
#include <string>
#include <vector>

#pragma GCC visibility push(default)
namespace rivlet {

// A styled stretch of one display line: bytes [begin, end) of it.
struct StyleSpan {
  enum class Kind : std::uint8_t { italic, bold, underline, strike, colour, font, size };
  Kind kind = Kind::italic;
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  // The colour as 0xBBGGRR, or the size in points; 0 for the other kinds.
  std::uint32_t value = 0;
  // The font's name, for Kind::font.
  std::string font;

  bool operator==(const StyleSpan&) const = default;
};

// One cue, owning its text.
struct Cue {
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  // The display lines; a cue has at least one for a writer to write.
  std::vector<std::string> lines;
  // The style spans of each line, in the order of lines; empty where there are none.
  std::vector<std::vector<StyleSpan>> styles;
  // Where the cue stands, as on a numeric keypad (8: top centre); 0: the target's default.
  int alignment = 0;
  // A WebVTT input's cue settings ("line:0 align:start"), for a WebVTT target.
  std::string webvtt_settings;
  // An LRC input's ID tags ("[ar:...]", "[ti:...]") that stood before this
  // cue, "\n" between them, for an LRC target.
  std::string lrc_tags;
  // A Spruce STL input's settings ("$FontName = Arial") that stood before
  // this cue, "\n" between them, for a Spruce STL target.
  std::string spruce_settings;

  bool operator==(const Cue&) const = default;
};

}  // namespace rivlet
#pragma GCC visibility pop
