#include "pipeline/style_markup.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

using Kind = StyleSpan::Kind;

// Six hexadecimal digits, upper case, of the low 24 bits.
std::array<char, 6> HexDigits(std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<char, 6> digits{};
  for (int at = 5; at >= 0; --at) {
    digits[static_cast<std::size_t>(at)] = kDigits[value & 0xF];
    value >>= 4;
  }
  return digits;
}

std::string_view HexView(const std::array<char, 6>& digits) { return {digits.data(), digits.size()}; }

// The 0xBBGGRR of a span as the RRGGBB of the web.
std::uint32_t WebColour(std::uint32_t bgr) {
  return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

// The default colour class of WebVTT nearest the colour (0xBBGGRR), by the
// distance of their red, green and blue: a player knows no other colours.
std::string_view WebVttColourClass(std::uint32_t bgr) {
  struct ColourClass {
    std::string_view name;
    std::uint32_t bgr;
  };
  static constexpr ColourClass kClasses[] = {
      {"white", 0xFFFFFF}, {"lime", 0x00FF00}, {"cyan", 0xFFFF00}, {"red", 0x0000FF},
      {"yellow", 0x00FFFF}, {"magenta", 0xFF00FF}, {"blue", 0xFF0000}, {"black", 0x000000},
  };
  const auto distance = [bgr](std::uint32_t other) {
    std::int64_t sum = 0;
    for (const int shift : {0, 8, 16}) {
      const std::int64_t difference = static_cast<std::int64_t>((bgr >> shift) & 0xFF) -
                                      static_cast<std::int64_t>((other >> shift) & 0xFF);
      sum += difference * difference;
    }
    return sum;
  };
  const ColourClass* nearest = &kClasses[0];
  for (const ColourClass& colour_class : kClasses) {
    if (distance(colour_class.bgr) < distance(nearest->bgr)) nearest = &colour_class;
  }
  return nearest->name;
}

std::string_view SimpleTagName(Kind kind) {
  switch (kind) {
    case Kind::kItalic: return "i";
    case Kind::kBold: return "b";
    case Kind::kUnderline: return "u";
    case Kind::kStrike: return "s";
    default: return "";
  }
}

// Whether the markup of a tag-pair language (SubRip, SAMI, WebVTT) shows the span.
bool HasTag(const StyleSpan& span, StyleMarkup markup) {
  switch (markup) {
    case StyleMarkup::kSubRip:
      return true;
    case StyleMarkup::kSami:
    case StyleMarkup::kCleanSami:
      return span.kind != Kind::kSize;
    case StyleMarkup::kWebVtt:
      return span.kind == Kind::kColour || span.kind == Kind::kItalic || span.kind == Kind::kBold ||
             span.kind == Kind::kUnderline;
    case StyleMarkup::kNone:
    case StyleMarkup::kSubStation:
    case StyleMarkup::kMicroDvd:
      return false;
  }
  return false;
}

// Where "&" and "<" would begin markup, and ">" could end an arrow "-->".
bool EscapesText(StyleMarkup markup) {
  return markup == StyleMarkup::kWebVtt || markup == StyleMarkup::kCleanSami;
}

// The text between the tags, as the markup has it.
void WriteText(TextBuffer& out, std::string_view text, StyleMarkup markup) {
  if (!EscapesText(markup)) {
    out.Write(text);
    return;
  }
  for (;;) {
    const std::size_t special = text.find_first_of("&<>");
    out.Write(text.substr(0, special));
    if (special == std::string_view::npos) return;
    switch (text[special]) {
      case '&': out.Write("&amp;"); break;
      case '<': out.Write("&lt;"); break;
      default: out.Write("&gt;"); break;
    }
    text.remove_prefix(special + 1);
  }
}

void OpenTag(TextBuffer& out, const StyleSpan& span, StyleMarkup markup) {
  if (markup == StyleMarkup::kWebVtt && span.kind == Kind::kColour) {
    out.Write("<c.", WebVttColourClass(span.value), '>');
    return;
  }
  switch (span.kind) {
    case Kind::kColour:
      out.Write("<font color=\"#", HexView(HexDigits(WebColour(span.value))), "\">");
      return;
    case Kind::kFont:
      out.Write("<font face=\"", span.font, "\">");
      return;
    case Kind::kSize:
      out.Write("<font size=\"", span.value, "\">");
      return;
    default:
      out.Write('<', SimpleTagName(span.kind), '>');
  }
}

void CloseTag(TextBuffer& out, const StyleSpan& span, StyleMarkup markup) {
  if (markup == StyleMarkup::kWebVtt && span.kind == Kind::kColour) {
    out.Write("</c>");
    return;
  }
  switch (span.kind) {
    case Kind::kColour:
    case Kind::kFont:
    case Kind::kSize:
      out.Write("</font>");
      return;
    default:
      out.Write("</", SimpleTagName(span.kind), '>');
  }
}

// The span's stretch of the line, cut to the line.
std::uint32_t EndIn(const StyleSpan& span, std::size_t size) {
  return std::min<std::uint32_t>(span.end, static_cast<std::uint32_t>(size));
}

// Tag pairs nest: where a span ends inside others opened after it, those are
// closed with it and opened again.
void WriteTaggedLine(TextBuffer& out, std::string_view line, std::span<const StyleSpan> spans,
                     StyleMarkup markup) {
  std::vector<const StyleSpan*> shown;
  for (const StyleSpan& span : spans) {
    if (span.begin < EndIn(span, line.size()) && HasTag(span, markup)) shown.push_back(&span);
  }
  if (shown.empty()) {
    WriteText(out, line, markup);
    return;
  }
  // Longer spans first where several begin together, so that they nest.
  std::stable_sort(shown.begin(), shown.end(), [&line](const StyleSpan* a, const StyleSpan* b) {
    if (a->begin != b->begin) return a->begin < b->begin;
    return EndIn(*a, line.size()) > EndIn(*b, line.size());
  });
  std::vector<std::uint32_t> stops{0, static_cast<std::uint32_t>(line.size())};
  for (const StyleSpan* span : shown) {
    stops.push_back(span->begin);
    stops.push_back(EndIn(*span, line.size()));
  }
  std::sort(stops.begin(), stops.end());
  stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
  std::vector<const StyleSpan*> open;
  std::size_t next = 0;
  for (std::size_t stop = 0; stop < stops.size(); ++stop) {
    const std::uint32_t at = stops[stop];
    // Close from the top down to the lowest span that ends here, then open
    // again those above it that go on.
    std::size_t lowest = open.size();
    for (std::size_t index = 0; index < open.size(); ++index) {
      if (EndIn(*open[index], line.size()) <= at) {
        lowest = index;
        break;
      }
    }
    std::vector<const StyleSpan*> reopened;
    while (open.size() > lowest) {
      CloseTag(out, *open.back(), markup);
      if (EndIn(*open.back(), line.size()) > at) reopened.insert(reopened.begin(), open.back());
      open.pop_back();
    }
    for (const StyleSpan* span : reopened) {
      OpenTag(out, *span, markup);
      open.push_back(span);
    }
    for (; next < shown.size() && shown[next]->begin == at; ++next) {
      OpenTag(out, *shown[next], markup);
      open.push_back(shown[next]);
    }
    if (stop + 1 < stops.size()) WriteText(out, line.substr(at, stops[stop + 1] - at), markup);
  }
}

// A MicroDVD code holds for the whole display line it stands before.
bool CoversLine(const StyleSpan& span, std::size_t size) {
  return span.begin == 0 && span.end >= size;
}

// The line's codes in the order of their spans, then its text; font styles
// next to each other share one {y:..}. A span over a part of the line has no
// code, nor a font whose name would end the code or the line.
void WriteCodedLine(TextBuffer& out, std::string_view line, std::span<const StyleSpan> spans) {
  bool in_font_styles = false;
  for (const StyleSpan& span : spans) {
    if (!CoversLine(span, line.size())) continue;
    const std::string_view letter = SimpleTagName(span.kind);
    if (!letter.empty()) {
      out.Write(in_font_styles ? "," : "{y:", letter);
      in_font_styles = true;
      continue;
    }
    if (in_font_styles) out.Write('}');
    in_font_styles = false;
    switch (span.kind) {
      case Kind::kColour:
        out.Write("{c:$", HexView(HexDigits(span.value)), '}');
        break;
      case Kind::kFont:
        if (span.font.find_first_of("}|") == std::string_view::npos) out.Write("{f:", span.font, '}');
        break;
      default:
        out.Write("{s:", span.value, '}');
        break;
    }
  }
  if (in_font_styles) out.Write('}');
  out.Write(line);
}

// What override tags have set, kind by kind, where SubStation text stands.
struct OverrideState {
  bool italic = false;
  bool bold = false;
  bool underline = false;
  bool strike = false;
  // Each unset where the style's own holds.
  const StyleSpan* colour = nullptr;
  const StyleSpan* font = nullptr;
  const StyleSpan* size = nullptr;
};

OverrideState StateAt(std::span<const StyleSpan> spans, std::uint32_t at, std::size_t size) {
  OverrideState state;
  for (const StyleSpan& span : spans) {
    if (span.begin > at || EndIn(span, size) <= at) continue;
    switch (span.kind) {
      case Kind::kItalic: state.italic = true; break;
      case Kind::kBold: state.bold = true; break;
      case Kind::kUnderline: state.underline = true; break;
      case Kind::kStrike: state.strike = true; break;
      case Kind::kColour: state.colour = &span; break;
      case Kind::kFont: state.font = &span; break;
      case Kind::kSize: state.size = &span; break;
    }
  }
  return state;
}

bool SameValue(const StyleSpan* a, const StyleSpan* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->value == b->value && a->font == b->font;
}

// One brace group with every change from was to now; nothing where none.
void WriteOverrides(TextBuffer& out, const OverrideState& was, const OverrideState& now) {
  bool opened = false;
  const auto tag = [&out, &opened](auto&&... parts) {
    if (!opened) out.Write('{');
    opened = true;
    out.Write('\\', parts...);
  };
  const auto toggle = [&tag](bool before, bool after, std::string_view letter) {
    if (before != after) tag(letter, after ? '1' : '0');
  };
  toggle(was.italic, now.italic, "i");
  toggle(was.bold, now.bold, "b");
  toggle(was.underline, now.underline, "u");
  toggle(was.strike, now.strike, "s");
  if (!SameValue(was.colour, now.colour)) {
    if (now.colour) {
      tag("c&H", HexView(HexDigits(now.colour->value)), '&');
    } else {
      tag("c");
    }
  }
  if (!SameValue(was.font, now.font)) {
    if (now.font) {
      tag("fn", now.font->font);
    } else {
      tag("fn");
    }
  }
  if (!SameValue(was.size, now.size)) {
    if (now.size) {
      tag("fs", now.size->value);
    } else {
      tag("fs");
    }
  }
  if (opened) out.Write('}');
}

// Override tags hold until changed, across line breaks too.
void WriteOverriddenLine(TextBuffer& out, std::string_view line, std::span<const StyleSpan> spans,
                         OverrideState& state) {
  std::vector<std::uint32_t> stops{0, static_cast<std::uint32_t>(line.size())};
  for (const StyleSpan& span : spans) {
    if (span.begin < EndIn(span, line.size())) {
      stops.push_back(span.begin);
      stops.push_back(EndIn(span, line.size()));
    }
  }
  std::sort(stops.begin(), stops.end());
  stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
  for (std::size_t stop = 0; stop + 1 < stops.size(); ++stop) {
    const OverrideState now = StateAt(spans, stops[stop], line.size());
    WriteOverrides(out, state, now);
    state = now;
    out.Write(line.substr(stops[stop], stops[stop + 1] - stops[stop]));
  }
}

}  // namespace

std::string_view PlacementTag(const Cue& cue, StyleMarkup markup) {
  static constexpr std::string_view kNumpadTags[] = {
      "", "{\\an1}", "{\\an2}", "{\\an3}", "{\\an4}", "{\\an5}",
      "{\\an6}", "{\\an7}", "{\\an8}", "{\\an9}"};
  // MicroDVD places a cue only by position: the top row goes to the top.
  if (markup == StyleMarkup::kMicroDvd) return cue.alignment >= 7 && cue.alignment <= 9 ? "{P:0,0}" : "";
  if (markup != StyleMarkup::kSubRip && markup != StyleMarkup::kSubStation) return "";
  if (cue.alignment >= std::size(kNumpadTags)) return "";
  return kNumpadTags[cue.alignment];
}

std::span<const StyleSpan> SpansOfLine(const Cue& cue, std::size_t index) {
  if (index >= cue.styles.size()) return {};
  return cue.styles[index];
}

void WriteStyledLine(TextBuffer& out, std::string_view line, std::span<const StyleSpan> spans,
                     StyleMarkup markup) {
  if (markup == StyleMarkup::kSubStation) {
    OverrideState state;
    WriteOverriddenLine(out, line, spans, state);
    return;
  }
  if (markup == StyleMarkup::kMicroDvd) {
    WriteCodedLine(out, line, spans);
    return;
  }
  WriteTaggedLine(out, line, spans, markup);
}

void WriteSpannedDisplayLines(TextBuffer& out, const Cue& cue, StyleMarkup markup) {
  out.Write(PlacementTag(cue, markup));
  for (std::size_t index = 0; index < cue.lines.size(); ++index) {
    if (index > 0 && cue.lines[index].empty()) continue;
    WriteStyledLine(out, cue.lines[index], SpansOfLine(cue, index), markup);
    out.Line();
  }
}

void WriteStyledLines(TextBuffer& out, const Cue& cue, StyleMarkup markup,
                      LineBreakMarkup line_break) {
  WriteStyledLines(out, cue, markup, JoinedLines(cue, line_break).separator);
}

void WriteStyledLines(TextBuffer& out, const Cue& cue, StyleMarkup markup,
                      std::string_view line_break) {
  if (cue.styles.empty() && cue.alignment == 0 && !EscapesText(markup)) {
    out.Write(JoinedTexts{cue.lines, line_break});
    return;
  }
  out.Write(PlacementTag(cue, markup));
  OverrideState state;
  for (std::size_t index = 0; index < cue.lines.size(); ++index) {
    if (index > 0) out.Write(line_break);
    if (markup == StyleMarkup::kSubStation) {
      WriteOverriddenLine(out, cue.lines[index], SpansOfLine(cue, index), state);
    } else if (markup == StyleMarkup::kMicroDvd) {
      WriteCodedLine(out, cue.lines[index], SpansOfLine(cue, index));
    } else {
      WriteTaggedLine(out, cue.lines[index], SpansOfLine(cue, index), markup);
    }
  }
}
