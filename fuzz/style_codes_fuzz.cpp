// The style codes of a cue line on any bytes: the display lines are stretches
// of the line in order, no line is left starting with a code, every span lies
// within its line with a value its kind can have, stripping gives the same
// text with no styles, a copy gives what the cue gives, and every markup
// writes the lines (the text alone where it has no tags); written as MicroDVD
// codes, the cue reads back as it was.

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/microdvd/microdvd_lines.h"
#include "pipeline/cue_text.h"
#include "pipeline/style_markup.h"
#include "platform/text_buffer.h"
#include "support/fuzz_check.h"

namespace {

bool Within(std::string_view part, std::string_view whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

// A code the reader takes at the start of a line: "{" letter ":" ... "}".
bool StartsWithCode(std::string_view line) {
  const bool letter = line.size() >= 4 && ((line[1] >= 'a' && line[1] <= 'z') ||
                                           (line[1] >= 'A' && line[1] <= 'Z'));
  return letter && line[0] == '{' && line[2] == ':' && line.find('}', 3) != std::string_view::npos;
}

// Each display line has at most one span of each kind, whose tags take far
// fewer than 64 bytes beside a font name from the line.
std::string Written(std::string_view line, const Cue& cue, StyleMarkup markup,
                    LineBreakMarkup line_break = LineBreakMarkup::kHtml) {
  TextBlock block(4096 + 64 * line.size() + cue.lines.size() * (line.size() + 1024));
  WriteStyledLines(block, cue, markup, line_break);
  Require(!block.Overflowed(), "a line of the input fits the block with its tags");
  return std::string(block.Text());
}

void CheckLines(std::string_view line, const MicroDvdCue& parsed, const MicroDvdRules& rules) {
  const Cue& cue = parsed.cue;
  Require(!cue.lines.empty(), "a cue has a line");
  const char* after_last = line.data();
  for (std::size_t index = 0; index < cue.lines.size(); ++index) {
    const std::string_view display = cue.lines[index];
    Require(Within(display, line) && display.data() >= after_last,
            "the display lines are stretches of the line, in order",
            [&] { return Escaped(line); });
    after_last = display.data() + display.size();
    if (rules.style_codes != StyleCodes::kKeep) {
      Require(!StartsWithCode(display), "no display line starts with a code",
              [&] { return Escaped(display); });
    }
  }
}

void CheckSpans(std::string_view line, const Cue& cue) {
  Require(cue.styles.empty() || cue.styles.size() == cue.lines.size(),
          "the spans come line by line");
  Require(cue.alignment <= 9, "an alignment is a keypad number");
  for (std::size_t index = 0; index < cue.styles.size(); ++index) {
    for (const StyleSpan& span : cue.styles[index]) {
      Require(span.begin <= span.end && span.end <= cue.lines[index].size(),
              "a span lies within its line", [&] { return Escaped(line); });
      switch (span.kind) {
        case StyleSpan::Kind::kColour:
          Require(span.value <= 0xFFFFFF, "a colour has 24 bits");
          break;
        case StyleSpan::Kind::kSize:
          Require(span.value >= 1 && span.value <= 9999, "a size is a usable number");
          break;
        case StyleSpan::Kind::kFont:
          Require(!span.font.empty() && Within(span.font, line), "a font names itself in the line");
          break;
        default:
          break;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
  MicroDvdRules rules = MicroDvdRules::Clean();
  rules.break_at_every_bar = (data[0] & 1) != 0;

  MicroDvdCue translated;
  ParseCue(line, translated, rules);
  CheckLines(line, translated, rules);
  CheckSpans(line, translated.cue);

  MicroDvdRules strip_rules = rules;
  strip_rules.style_codes = StyleCodes::kStrip;
  MicroDvdCue stripped;
  ParseCue(line, stripped, strip_rules);
  CheckLines(line, stripped, strip_rules);
  Require(stripped.cue.styles.empty() && stripped.cue.alignment == 0,
          "stripped codes leave no styles");
  Require(stripped.cue.lines.size() == translated.cue.lines.size(),
          "stripping and translating give the same lines");
  for (std::size_t index = 0; index < stripped.cue.lines.size(); ++index) {
    Require(stripped.cue.lines[index] == translated.cue.lines[index],
            "stripping and translating give the same text", [&] { return Escaped(line); });
  }
  Require(Written(line, translated.cue, StyleMarkup::kNone) ==
              Written(line, stripped.cue, StyleMarkup::kNone),
          "a markup with no tags writes the text alone");

  const MicroDvdCue copy = translated;
  for (const StyleMarkup markup :
       {StyleMarkup::kSubRip, StyleMarkup::kSubStation, StyleMarkup::kSami,
        StyleMarkup::kCleanSami, StyleMarkup::kWebVtt, StyleMarkup::kMicroDvd}) {
    Require(Written(line, copy.cue, markup) == Written(line, translated.cue, markup),
            "a copy writes what the cue writes", [&] { return Escaped(line); });
  }

  // Written as MicroDVD codes and read again, the cue of a cue line writes as
  // before, where every bar is a break (as the MicroDVD target reads); but a
  // text that starts with "/" is read as italics then.
  if (!translated.is_cue_line || !rules.break_at_every_bar) return 0;
  for (const std::string_view display : translated.cue.lines) {
    if (display.starts_with('/')) return 0;
  }
  const std::string coded =
      Written(line, translated.cue, StyleMarkup::kMicroDvd, LineBreakMarkup::kBar);
  MicroDvdCue again;
  const std::string coded_line = "{0}{1}" + coded;
  ParseCue(coded_line, again, rules);
  Require(Written(coded_line, again.cue, StyleMarkup::kSubRip) ==
              Written(line, translated.cue, StyleMarkup::kSubRip),
          "MicroDVD codes read again give the cue back", [&] { return Escaped(line); });
  return 0;
}
