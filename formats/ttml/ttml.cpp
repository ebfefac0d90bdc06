#include "formats/ttml/ttml.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ttml/ttml_reader.h"
#include "pipeline/conversion.h"
#include "pipeline/format.h"
#include "pipeline/style_markup.h"
#include "pipeline/writer_settings.h"
#include "platform/refusal.h"
#include "timecode/clock.h"

namespace {

// IMSC 1 Text: the profile named, media times as clock times with
// milliseconds, a region at the bottom of the screen and one at the top.
constexpr std::string_view kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<tt xmlns=\"http://www.w3.org/ns/ttml\" xmlns:ttp=\"http://www.w3.org/ns/ttml#parameter\""
    " xmlns:tts=\"http://www.w3.org/ns/ttml#styling\""
    " ttp:profile=\"http://www.w3.org/ns/ttml/profile/imsc1/text\" ttp:timeBase=\"media\""
    " xml:lang=\"\">\n"
    "  <head>\n"
    "    <layout>\n"
    "      <region xml:id=\"bottom\" tts:origin=\"10% 70%\" tts:extent=\"80% 20%\""
    " tts:displayAlign=\"after\" tts:textAlign=\"center\"/>\n"
    "      <region xml:id=\"top\" tts:origin=\"10% 10%\" tts:extent=\"80% 20%\""
    " tts:displayAlign=\"before\" tts:textAlign=\"center\"/>\n"
    "    </layout>\n"
    "  </head>\n"
    "  <body>\n"
    "    <div>\n";
constexpr std::string_view kFooter =
    "    </div>\n"
    "  </body>\n"
    "</tt>\n";

// Whether text is UTF-8, as XML must be.
bool IsUtf8(std::string_view text) {
  std::size_t index = 0;
  while (index < text.size()) {
    const auto byte = static_cast<unsigned char>(text[index]);
    std::size_t length = 1;
    std::uint32_t least = 0;
    std::uint32_t code = byte;
    if (byte >= 0x80) {
      if (byte >= 0xF0 && byte <= 0xF4) {
        length = 4, least = 0x10000, code = byte & 0x07;
      } else if (byte >= 0xE0) {
        length = 3, least = 0x800, code = byte & 0x0F;
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        length = 2, least = 0x80, code = byte & 0x1F;
      } else {
        return false;
      }
      if (index + length > text.size()) return false;
      for (std::size_t next = 1; next < length; ++next) {
        const auto continuation = static_cast<unsigned char>(text[index + next]);
        if ((continuation & 0xC0) != 0x80) return false;
        code = code << 6 | (continuation & 0x3F);
      }
      if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    }
    index += length;
  }
  return true;
}

// Text as XML content: & < > escaped, the control characters XML forbids left out.
void WriteEscaped(TextBuffer& out, std::string_view text) {
  std::size_t plain = 0;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const char c = text[index];
    std::string_view replacement;
    if (c == '&') {
      replacement = "&amp;";
    } else if (c == '<') {
      replacement = "&lt;";
    } else if (c == '>') {
      replacement = "&gt;";
    } else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') {
      continue;
    }
    out.Write(text.substr(plain, index - plain), replacement);
    plain = index + 1;
  }
  out.Write(text.substr(plain));
}

// The styles of one stretch of a line, as the span kinds TTML writes.
struct StretchStyles {
  bool italic = false;
  bool bold = false;
  bool underline = false;
  bool strike = false;
  std::optional<std::uint32_t> colour;

  bool Any() const { return italic || bold || underline || strike || colour; }
};

void WriteSpanStart(TextBuffer& out, const StretchStyles& styles) {
  out.Write("<span");
  if (styles.italic) out.Write(" tts:fontStyle=\"italic\"");
  if (styles.bold) out.Write(" tts:fontWeight=\"bold\"");
  if (styles.underline && styles.strike) {
    out.Write(" tts:textDecoration=\"underline lineThrough\"");
  } else if (styles.underline) {
    out.Write(" tts:textDecoration=\"underline\"");
  } else if (styles.strike) {
    out.Write(" tts:textDecoration=\"lineThrough\"");
  }
  if (styles.colour) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::uint32_t colour = *styles.colour;
    // 0xBBGGRR as #rrggbb.
    const std::array<std::uint32_t, 3> channels = {colour & 0xFF, colour >> 8 & 0xFF,
                                                   colour >> 16 & 0xFF};
    char text[7] = {'#'};
    for (std::size_t index = 0; index < channels.size(); ++index) {
      text[1 + 2 * index] = kHex[channels[index] >> 4];
      text[2 + 2 * index] = kHex[channels[index] & 0xF];
    }
    out.Write(" tts:color=\"", std::string_view(text, sizeof text), '"');
  }
  out.Write('>');
}

// A line cut where any span begins or ends, each stretch in a span of the
// styles over it: spans that overlap become spans that nest.
void WriteTtmlLine(TextBuffer& out, std::string_view line, std::span<const StyleSpan> spans,
                   std::vector<std::uint32_t>& cuts) {
  if (spans.empty()) {
    WriteEscaped(out, line);
    return;
  }
  cuts.assign({0, static_cast<std::uint32_t>(line.size())});
  for (const StyleSpan& span : spans) {
    cuts.push_back(std::min<std::uint32_t>(span.begin, line.size()));
    cuts.push_back(std::min<std::uint32_t>(span.end, line.size()));
  }
  std::ranges::sort(cuts);
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  for (std::size_t index = 0; index + 1 < cuts.size(); ++index) {
    const std::uint32_t begin = cuts[index];
    const std::uint32_t end = cuts[index + 1];
    StretchStyles styles;
    for (const StyleSpan& span : spans) {
      if (span.begin > begin || span.end < end) continue;
      switch (span.kind) {
        case StyleSpan::Kind::kItalic: styles.italic = true; break;
        case StyleSpan::Kind::kBold: styles.bold = true; break;
        case StyleSpan::Kind::kUnderline: styles.underline = true; break;
        case StyleSpan::Kind::kStrike: styles.strike = true; break;
        case StyleSpan::Kind::kColour: styles.colour = span.value; break;
        // Fonts and sizes are the renderer's in IMSC 1 Text.
        case StyleSpan::Kind::kFont:
        case StyleSpan::Kind::kSize: break;
      }
    }
    const std::string_view stretch = line.substr(begin, end - begin);
    if (!styles.Any()) {
      WriteEscaped(out, stretch);
      continue;
    }
    WriteSpanStart(out, styles);
    WriteEscaped(out, stretch);
    out.Write("</span>");
  }
}

void WriteTtml(Conversion& conversion, const WriterSettings& settings) {
  const Retiming retiming{TimeRounding::kNearest};
  const StyledClock<ClockStyle::kVtt> clock(settings.frame_rate, retiming);
  TextFileWriter& file = conversion.Output();
  file.Write(kHeader);
  std::vector<std::uint32_t> cuts;
  conversion.ForEachNumberedCue([&](TextBuffer& out, const Cue& cue, std::int64_t number) {
    for (const std::string_view line : cue.lines) {
      if (!IsUtf8(line)) {
        throw Refusal("cue " + std::to_string(number) +
                      ": its text is not UTF-8, as TTML's must be (name the input's encoding "
                      "with --from-encoding)");
      }
    }
    const bool top = cue.alignment >= 7 && cue.alignment <= 9;
    out.Write("      <p begin=\"", clock(cue.start), "\" end=\"", clock(cue.end), "\" region=\"",
              top ? "top" : "bottom", "\">");
    for (std::size_t index = 0; index < cue.lines.size(); ++index) {
      if (index > 0) out.Write("<br/>");
      WriteTtmlLine(out, cue.lines[index], SpansOfLine(cue, index), cuts);
    }
    out.Line("</p>");
  });
  file.Write(kFooter);
}

constexpr std::string_view kTtmlOtherExtensions[] = {".dfxp", ".xml"};

}  // namespace

const Format kTtmlFormat = {
    .name = "ttml",
    .common_name = "TTML",
    .label = "TTML, IMSC 1 Text (*.ttml)",
    .extension = ".ttml",
    .other_extensions = kTtmlOtherExtensions,
    .write = WriteTtml,
    .probe = TtmlProbeScore,
    .open = OpenTtmlReader,
    .own_encoding = true,
};
