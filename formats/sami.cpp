#include "formats/sami.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"
#include "pipeline/style_markup.h"
#include "pipeline/writer_settings.h"
#include "platform/text_encoding.h"
#include "timecode/milliseconds.h"

using namespace record_text;

namespace {

// A block's text past this is skipped, so that a file without SYNC tags is
// read in constant memory.
constexpr std::size_t kMostBlockBytes = 64 * 1024;
// Deeper font tags than this change no colour: a cue's state stays small.
constexpr std::size_t kDeepestFonts = 16;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of name=VALUE or name="VALUE" among a tag's attributes.
std::optional<std::string_view> Attribute(std::string_view attributes, std::string_view name) {
  for (std::size_t at = FindIgnoringCase(attributes, name); at != std::string_view::npos;) {
    std::string_view rest = attributes.substr(at + name.size());
    const bool whole_word = at == 0 || IsSpace(attributes[at - 1]);
    while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
    if (whole_word && Take(rest, '=')) {
      while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
      if (!rest.empty() && (rest.front() == '"' || rest.front() == '\'')) {
        const std::size_t close = rest.find(rest.front(), 1);
        if (close == std::string_view::npos) return std::nullopt;
        return rest.substr(1, close - 1);
      }
      std::size_t length = 0;
      while (length < rest.size() && !IsSpace(rest[length])) ++length;
      return rest.substr(0, length);
    }
    const std::size_t next = FindIgnoringCase(attributes.substr(at + 1), name);
    at = next == std::string_view::npos ? next : at + 1 + next;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> ColourOf(std::string_view value) {
  if (value.size() != 7 || value.front() != '#') return std::nullopt;
  std::uint32_t rgb = 0;
  for (const char c : value.substr(1)) {
    const char lower = AsciiLower(c);
    if (IsDigit(c)) {
      rgb = rgb * 16 + static_cast<std::uint32_t>(c - '0');
    } else if (lower >= 'a' && lower <= 'f') {
      rgb = rgb * 16 + static_cast<std::uint32_t>(lower - 'a' + 10);
    } else {
      return std::nullopt;
    }
  }
  // 0xRRGGBB as the style model's 0xBBGGRR.
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
}

struct Entity {
  std::string_view name;
  char character;
};
constexpr std::array kEntities = {Entity{"&nbsp;", ' '}, Entity{"&amp;", '&'}, Entity{"&lt;", '<'},
                                  Entity{"&gt;", '>'}, Entity{"&quot;", '"'}};

constexpr StyleSpan::Kind kTagKinds[4] = {StyleSpan::Kind::kItalic, StyleSpan::Kind::kBold,
                                          StyleSpan::Kind::kUnderline, StyleSpan::Kind::kStrike};
constexpr std::string_view kTagNames[4] = {"i", "b", "u", "s"};

// Makes the cue's lines and spans from the text of one SYNC block.
class BlockText {
 public:
  BlockText(HeldCue& cue, const ReaderSettings& settings) : cue_(cue), settings_(settings) {}

  void Read(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
      const char c = text[at];
      if (c == '<') {
        const std::size_t close = text.find('>', at);
        if (close != std::string_view::npos) {
          Tag(text.substr(at, close + 1 - at));
          at = close + 1;
          continue;
        }
      }
      if (c == '&') {
        bool known = false;
        for (const Entity& entity : kEntities) {
          if (!StartsWithIgnoringCase(text.substr(at), entity.name)) continue;
          Character(entity.character);
          at += entity.name.size();
          known = true;
          break;
        }
        if (known) continue;
      }
      Character(IsSpace(c) ? ' ' : c);
      ++at;
    }
    EndSpans();
  }

  // Whether the block shows nothing (a blank SYNC).
  bool ShowsNothing() const { return !shows_text_; }

 private:
  void Character(char c) {
    if (c == ' ') {
      pending_space_ = cue_.LinePosition() > 0;
      return;
    }
    FlushSpace();
    const char text[1] = {c};
    cue_.Append(std::string_view(text, 1));
    shows_text_ = true;
  }

  void FlushSpace() {
    if (pending_space_) cue_.Append(" ");
    pending_space_ = false;
  }

  void Tag(std::string_view tag) {
    const bool closing = tag.size() > 2 && tag[1] == '/';
    std::string_view body = tag.substr(closing ? 2 : 1, tag.size() - (closing ? 3 : 2));
    std::size_t name_length = 0;
    while (name_length < body.size() && !IsSpace(body[name_length]) && body[name_length] != '/') {
      ++name_length;
    }
    const std::string_view name = body.substr(0, name_length);
    const std::string_view attributes = body.substr(name_length);
    const auto is = [&](std::string_view known) {
      return name.size() == known.size() && StartsWithIgnoringCase(name, known);
    };
    if (is("p")) return;
    if (is("br")) {
      EndSpans();
      pending_space_ = false;
      cue_.BreakLine();
      return;
    }
    for (std::size_t kind = 0; kind < 4; ++kind) {
      if (!is(kTagNames[kind])) continue;
      if (settings_.style_codes == StyleCodes::kKeep) return Text(tag);
      if (!closing) {
        FlushSpace();
        if (depth_[kind]++ == 0) since_[kind] = cue_.LinePosition();
      } else if (depth_[kind] > 0 && --depth_[kind] == 0) {
        cue_.AddSpan(kTagKinds[kind], since_[kind]);
      }
      return;
    }
    if (is("font")) {
      if (settings_.style_codes == StyleCodes::kKeep) return Text(tag);
      if (!closing) FlushSpace();
      const std::optional<std::uint32_t> before = Colour();
      if (closing) {
        if (!fonts_.empty()) fonts_.pop_back();
      } else if (fonts_.size() < kDeepestFonts) {
        const std::optional<std::string_view> colour = Attribute(attributes, "color");
        fonts_.push_back(colour ? ColourOf(*colour) : std::nullopt);
      }
      if (Colour() != before) {
        if (before) cue_.AddSpan(StyleSpan::Kind::kColour, colour_since_, *before);
        colour_since_ = cue_.LinePosition();
      }
      return;
    }
    if (!settings_.remove_unknown_markup) Text(tag);
  }

  void Text(std::string_view text) {
    FlushSpace();
    cue_.Append(text);
    shows_text_ = true;
  }

  std::optional<std::uint32_t> Colour() const {
    for (auto font = fonts_.rbegin(); font != fonts_.rend(); ++font) {
      if (*font) return *font;
    }
    return std::nullopt;
  }

  // Ends the open spans at the line's end; they go on from the next line's start.
  void EndSpans() {
    for (std::size_t kind = 0; kind < 4; ++kind) {
      if (depth_[kind] > 0) cue_.AddSpan(kTagKinds[kind], since_[kind]);
      since_[kind] = 0;
    }
    if (const std::optional<std::uint32_t> colour = Colour()) {
      cue_.AddSpan(StyleSpan::Kind::kColour, colour_since_, *colour);
    }
    colour_since_ = 0;
  }

  HeldCue& cue_;
  const ReaderSettings& settings_;
  bool pending_space_ = false;
  bool shows_text_ = false;
  std::array<int, 4> depth_{};
  std::array<std::uint32_t, 4> since_{};
  std::vector<std::optional<std::uint32_t>> fonts_;
  std::uint32_t colour_since_ = 0;
};

class SamiReader final : public HeldCueReader {
 public:
  SamiReader(TextFileReader& input, const ReaderSettings& settings)
      : HeldCueReader(input, settings) {}

 private:
  bool ReadRecord(HeldCue& cue) override {
    if (!start_) {
      block_.clear();
      start_ = ScanToNextSync();
    }
    while (start_) {
      block_.clear();
      const std::optional<std::int64_t> next = ScanToNextSync();
      cue.Begin(*start_, next);
      BlockText text(cue, Settings());
      text.Read(block_);
      start_ = next;
      if (!text.ShowsNothing()) return true;
    }
    return false;
  }

  // Gathers the text up to the next <SYNC> tag into block_, and gives its
  // start; nullopt at the end of the body or the input.
  std::optional<std::int64_t> ScanToNextSync() {
    while (!ended_) {
      std::string_view line;
      if (has_carry_) {
        line = carry_;
        has_carry_ = false;
      } else if (Input().AtEnd()) {
        ended_ = true;
        break;
      } else {
        line = Input().ReadLineView();
      }
      const std::size_t body_end = FindIgnoringCase(line, "</body");
      const std::size_t sync = FindIgnoringCase(line.substr(0, body_end), "<sync");
      const std::size_t close = sync == std::string_view::npos ? sync : line.find('>', sync);
      if (close != std::string_view::npos) {
        Gather(line.substr(0, sync));
        const std::optional<std::string_view> value =
            Attribute(line.substr(sync + 5, close - sync - 5), "start");
        std::string_view digits = value.value_or("");
        // A time before the film's start shows at its start, a cue of its own.
        const bool negative = digits.starts_with('-');
        if (negative) digits.remove_prefix(1);
        std::optional<std::int64_t> start = TakeNumber(digits, 15);
        if (start && negative) start = 0;
        std::string rest(line.substr(close + 1));
        carry_.swap(rest);
        has_carry_ = true;
        if (start) return start;
        continue;
      }
      Gather(line.substr(0, body_end));
      if (body_end != std::string_view::npos) ended_ = true;
      // A line end is a space in HTML.
      Gather(" ");
    }
    return std::nullopt;
  }

  void Gather(std::string_view text) {
    if (block_.size() < kMostBlockBytes) block_.append(text.substr(0, kMostBlockBytes - block_.size()));
  }

  std::optional<std::int64_t> start_;
  std::string block_;
  std::string carry_;
  bool has_carry_ = false;
  bool ended_ = false;
};

}  // namespace

int SamiProbeScore(std::string_view start) {
  ProbeLines lines(start);
  const std::optional<std::string_view> first = lines.Next();
  if (!first) return 0;
  if (StartsWithIgnoringCase(TrimmedBlanks(*first), "<sami")) return 100;
  // A SAMI file that starts with something else still has the tag early on.
  return FindIgnoringCase(start.substr(0, 1024), "<sami>") != std::string_view::npos ? 90 : 0;
}

std::unique_ptr<CueReader> OpenSamiReader(TextFileReader& input, const ReaderSettings& settings) {
  return std::make_unique<SamiReader>(input, settings);
}

namespace {

void WriteSami(Conversion& conversion, const WriterSettings& settings) {
  const StyledMilliseconds milliseconds(settings.frame_rate, settings.TimeRetiming());
  // The dialogue's SAMI writes the text as it comes; today's players read it as HTML.
  const StyleMarkup markup = settings.clean ? StyleMarkup::kCleanSami : StyleMarkup::kSami;
  TextFileWriter& file = conversion.Output();
  file.Line("<SAMI>");
  file.Line("<HEAD>");
  if (!settings.character_set.empty()) {
    file.Line("   <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=",
              CharacterSetOf(settings.character_set).name, "\">");
  }
  file.Line("   <STYLE TYPE=\"Text/css\">");
  file.Line("   <!--");
  file.Line("      P {margin-left: 29pt; margin-right: 29pt; font-size: 14pt;");
  file.Line("      text-align: center; font-family: tahoma, arial, sans-serif;");
  file.Line("      font-weight: bold; color: white; background-color: black;}");
  file.Line("      .SUBTTL {Name: 'Subtitles'; Lang: en-US; SAMIType: CC;}");
  file.Line("   -->");
  file.Line("   </STYLE>");
  file.Line("</HEAD>");
  file.Line("<BODY>");
  // Each cue shows its text at its start and a blank at its end.
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line("   <SYNC START=", milliseconds(cue.start), '>');
    out.Write("      <P>");
    WriteStyledLines(out, cue, markup, LineBreakMarkup::kHtml);
    out.Line();
    out.Line("   <SYNC START=", milliseconds(cue.end), '>');
    out.Line("      <P>&nbsp;");
  });
  file.Line("</BODY>");
  file.Write("</SAMI>");
}

}  // namespace

const Format kSamiFormat = {
    .name = "smi",
    .common_name = "SAMI",
    .label = "Sami (*.SMI)",
    .extension = ".Smi",
    .menu_number = 6,
    .write = WriteSami,
    .probe = SamiProbeScore,
    .open = OpenSamiReader,
};
