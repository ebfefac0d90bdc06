#include "formats/custom/custom_format.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "common/copy_bytes.h"
#include "formats/custom/template_source.h"
#include "pipeline/format.h"
#include "timecode/clock.h"


ClockStyle ClockStyleForTimeStructure(std::string_view time_structure) {
  if (time_structure == "hh:mm:ss,mss") return ClockStyle::kSrt;
  if (time_structure == "h:mm:ss.ms") return ClockStyle::kSsa;
  if (time_structure == "hh:mm:ss") return ClockStyle::kPsb;
  if (time_structure == "hh:mm:ss:ms") return ClockStyle::kColons;
  return ClockStyle::kSub;
}

namespace {

// Puts replacement in place of the first pattern at or after from, cut to 255
// characters; where it was put, or npos.
std::size_t ReplaceFirstFrom(ShortString& text, std::string_view pattern,
                             std::string_view replacement, std::size_t from) {
  const std::size_t at = text.Find(pattern, from);
  if (at == ShortString::npos) return at;
  text.Erase(at, pattern.size());
  text.Insert(at, replacement);
  return at;
}

}  // namespace

void ReplaceBar(TemplateFields& fields, std::string_view token) {
  ShortString& text = fields.text;
  if (fields.bars_from >= text.size()) return;
  const std::size_t at = ReplaceFirstFrom(text, "|", token, fields.bars_from);
  // The token may hold a bar of its own.
  fields.bars_from = at == ShortString::npos ? text.size() : at;
}

namespace {

// The frame as the input wrote it (leading zeros kept), or its clock time.
ShortString FrameField(std::string_view frame_text, CueTime time, const TemplateFilling& filling,
                       double frame_rate) {
  if (filling.time_mode == TimeMode::kFrameBased) return frame_text;
  return TimeToClock(time, frame_rate, filling.clock_style, filling.retiming);
}

constexpr std::string_view kStartPlaceholder = "<START>";
constexpr std::string_view kEndPlaceholder = "<END>";
constexpr std::string_view kTextPlaceholder = "<TEXT>";

void FillPlaceholder(ShortString& line, std::string_view placeholder, std::string_view field) {
  ReplaceFirstFrom(line, placeholder, field, 0);
}

enum class FieldKind { kStart, kEnd, kText };

// A field put in before other placeholders are sought must neither be empty,
// which could join the pieces around it into a placeholder, nor hold any
// character of one. Clock times never do either.
bool IsInert(std::string_view field) {
  static constexpr std::array<bool, 256> kInPlaceholders = [] {
    std::array<bool, 256> table{};
    for (const char c : std::string_view("<>ADENRSTX")) table[static_cast<unsigned char>(c)] = true;
    return table;
  }();
  return !field.empty() && std::none_of(field.begin(), field.end(), [](char c) {
    return kInPlaceholders[static_cast<unsigned char>(c)];
  });
}

// The template's text of a cue is its display lines joined by "|", the cue
// text as MicroDVD writes it: its bars are the breaks between the lines and
// those inside them.
std::size_t TemplateTextBytes(const Cue& cue) {
  std::size_t bytes = cue.lines.size() - 1;
  for (const std::string_view line : cue.lines) bytes += line.size();
  return bytes;
}

std::size_t TemplateTextBars(const Cue& cue) {
  std::size_t bars = cue.lines.size() - 1;
  for (const std::string_view line : cue.lines) {
    bars += static_cast<std::size_t>(std::count(line.begin(), line.end(), '|'));
  }
  return bars;
}

// Whether the template's text of bytes, past what surely fits, stays within
// 255 characters while template_lines lines each replace one more bar by a
// token of token_size.
bool LongTextFits(const Cue& cue, std::size_t bytes, std::size_t token_size,
                  std::size_t template_lines) {
  if (token_size <= 1) return bytes <= ShortString::kCapacity;  // it never grows
  // A longer token makes it grow with every bar replaced, and a text has no
  // more bars than bytes: the bars are counted only where that bound fails.
  const auto fits_with = [&](std::size_t bars) {
    return bytes + std::min(bars, template_lines) * (token_size - 1) <= ShortString::kCapacity;
  };
  return fits_with(bytes) || fits_with(TemplateTextBars(cue));
}

// The template's text, cut to 255 characters as the template's fields are.
ShortString TemplateTextOf(const Cue& cue) {
  ShortString text(cue.lines.front());
  for (const std::string_view line : cue.lines.subspan(1)) {
    text.Append('|');
    text.Append(line);
  }
  return text;
}

// Copies [from, end) to out; returns its first bar, or end.
const char* CopyToBar(char* out, const char* from, const char* end) {
  const auto length = static_cast<std::size_t>(end - from);
  if (length == 0) return end;
  CopyBytes(out, from, length);
  const auto* const bar = static_cast<const char*>(std::memchr(from, '|', length));
  return bar == nullptr ? end : bar;
}

// The template's text of the cue with its first bars (at most bars of them)
// each replaced by token, which holds no bar, stored at out; returns the end.
// This is what replacing them one after the other gives while no step passes 255.
char* PutTextWithBarsReplaced(char* out, const Cue& cue, std::string_view token,
                              std::size_t bars) {
  const std::string_view* line = cue.lines.data();
  const std::string_view* const last = line + cue.lines.size() - 1;
  for (;;) {
    const char* from = line->data();
    const char* const end = from + line->size();
    for (; bars > 0; --bars) {
      const char* const bar = CopyToBar(out, from, end);
      out += bar - from;
      if (bar == end) break;
      CopyBytes(out, token.data(), token.size());
      out += token.size();
      from = bar + 1;
    }
    if (bars == 0) {
      CopyBytes(out, from, static_cast<std::size_t>(end - from));
      out += end - from;
    }
    if (line == last) return out;
    ++line;
    if (bars > 0) {
      CopyBytes(out, token.data(), token.size());
      out += token.size();
      --bars;
    } else {
      *out++ = '|';
    }
  }
}

enum FieldBit : unsigned { kStartBit = 1, kEndBit = 2 };

// Whether a frame text may not go in pieces: it could make or hide a
// placeholder, or is longer than any line.
unsigned UnfitFrameText(std::string_view frame_text, FieldBit bit) {
  return IsInert(frame_text) && frame_text.size() <= ShortString::kCapacity ? 0u : bit;
}

// The time fields of the frame-based mode: the frames as the input wrote them.
struct InputFrameTexts {
  static char* Put(char* out, const Cue& cue, FieldKind kind) {
    const std::string_view frame_text =
        kind == FieldKind::kStart ? cue.start_frame_text : cue.end_frame_text;
    CopyBytes(out, frame_text.data(), frame_text.size());
    return out + frame_text.size();
  }
  static unsigned UnfitFields(const Cue& cue) {
    return UnfitFrameText(cue.start_frame_text, kStartBit) |
           UnfitFrameText(cue.end_frame_text, kEndBit);
  }
};

// The time fields of the time-based mode in one clock style, whose clock
// decides the rate and the retiming once per conversion.
template <ClockStyle kStyle>
struct StyledClockTimes {
  StyledClock<kStyle> clock;
  char* Put(char* out, const Cue& cue, FieldKind kind) const {
    return clock(kind == FieldKind::kStart ? cue.start : cue.end).PutInto(out);
  }
  // Clock times always go in pieces.
  static unsigned UnfitFields(const Cue&) { return 0; }
};

// One cue as the template lines put it in, for a cue whose text goes in
// pieces, its times put by Times.
template <typename Times>
struct CueInTemplate {
  const Cue& cue;
  const TemplateFilling& filling;
  double frame_rate;
  const Times& times;
  // The fields (bits of FieldBit) that may not go in before other
  // placeholders are sought, or are too long for any line.
  unsigned unfit_fields;
};

// The first "<START>", "<END>" and "<TEXT>" of a template line, found once.
// Where the fields cannot make or hide a placeholder and no step of filling
// the line in turn passes 255, that filling gives exactly the pieces between
// the placeholders with the fields put between them: those are written right
// into the output, the clock times made there too.
class TemplateLayout {
 public:
  explicit TemplateLayout(const ShortString& template_line) : template_line_(template_line) {
    const std::string_view line = template_line_;
    struct Placeholder {
      std::size_t at;
      FieldKind kind;
    };
    Placeholder found[3];
    std::size_t count = 0;
    // Found in the fill order, START, END, TEXT.
    for (const FieldKind kind : {FieldKind::kStart, FieldKind::kEnd, FieldKind::kText}) {
      const std::size_t at = line.find(PlaceholderOf(kind));
      if (at == std::string_view::npos) continue;
      // Each step after the first may leave later placeholders in a line
      // longer than the end result by at most their own size.
      if (count > 0) later_placeholder_bytes_ += PlaceholderOf(kind).size();
      found[count++] = {at, kind};
    }
    // The placeholders cannot overlap one another: none begins with what another ends in.
    for (std::size_t sorted = 1; sorted < count; ++sorted) {
      for (std::size_t at = sorted; at > 0 && found[at].at < found[at - 1].at; --at) {
        std::swap(found[at], found[at - 1]);
      }
    }
    std::size_t from = 0;
    std::size_t piece_bytes = 0;
    for (std::size_t slot = 0; slot < count; ++slot) {
      const FieldKind kind = found[slot].kind;
      slots_[slot] = {from, found[slot].at - from, kind};
      from = found[slot].at + PlaceholderOf(kind).size();
      piece_bytes += slots_[slot].literal_length +
                     (kind == FieldKind::kText ? ShortString::kCapacity : kMostTimeBytes);
      if (kind == FieldKind::kStart) used_fields_ |= kStartBit;
      if (kind == FieldKind::kEnd) used_fields_ |= kEndBit;
    }
    tail_start_ = from;
    tail_with_end_length_ = line.size() - from + 2;
    piece_bytes += line.size() - from;
    placeholder_count_ = count;
    most_bytes_ = std::max(piece_bytes + kPieceSpill, ShortString::kCapacity) + 2;
    most_bytes_in_pieces_ = ShortString::kCapacity + 2 - later_placeholder_bytes_;
    CopyBytes(line_with_end_.data(), line.data(), line.size());
    line_with_end_[line.size()] = '\r';
    line_with_end_[line.size() + 1] = '\n';
  }

  const ShortString& Line() const { return template_line_; }

  bool Uses(FieldKind kind) const {
    return std::any_of(slots_, slots_ + placeholder_count_,
                       [kind](const Slot& slot) { return slot.field == kind; });
  }

  // The most that PutLine stores, its CR LF included.
  std::size_t MostBytes() const { return most_bytes_; }

  // Stores the line for a cue whose text goes in pieces, the first bars of its
  // text replaced by the new-line token, and its CR LF; returns the end.
  template <typename Times>
  char* PutLine(char* out, const CueInTemplate<Times>& cue, std::size_t bars) const {
    if ((used_fields_ & cue.unfit_fields) == 0) {
      const char* const line = line_with_end_.data();
      char* at = out;
      for (std::size_t slot = 0; slot < placeholder_count_; ++slot) {
        const Slot& piece = slots_[slot];
        PutPiece(at, line + piece.literal_start, piece.literal_length);
        at = PutField(at + piece.literal_length, piece.field, cue, bars);
      }
      PutPiece(at, line + tail_start_, tail_with_end_length_);
      at += tail_with_end_length_;
      // Past this the pieces may still be right, but only testing every step
      // would tell; so rare a line is filled in turn.
      if (static_cast<std::size_t>(at - out) <= most_bytes_in_pieces_) return at;
    }
    const ShortString filled = FilledInTurn(cue, bars);
    CopyBytes(out, filled.begin(), filled.size());
    return EndLine(out + filled.size());
  }

  // Fills the placeholders one after the other, as the user's template asks.
  static ShortString FillPlaceholders(const ShortString& template_line,
                                      const TemplateFields& fields) {
    ShortString line = template_line;
    FillPlaceholder(line, kStartPlaceholder, fields.start);
    FillPlaceholder(line, kEndPlaceholder, fields.end);
    // The cue text goes in last, so placeholders inside a subtitle stay as they are.
    FillPlaceholder(line, kTextPlaceholder, fields.text);
    return line;
  }

 private:
  // Room for a time field: a clock time, or a frame text that fits a line.
  static constexpr std::size_t kMostTimeBytes =
      std::max(ClockText::kMostBytes, ShortString::kCapacity);
  static constexpr std::size_t kSlots = 3;
  // A piece of the template line, then the field of the placeholder after it.
  struct Slot {
    std::size_t literal_start;
    std::size_t literal_length;
    FieldKind field;
  };

  static std::string_view PlaceholderOf(FieldKind kind) {
    if (kind == FieldKind::kStart) return kStartPlaceholder;
    if (kind == FieldKind::kEnd) return kEndPlaceholder;
    return kTextPlaceholder;
  }

  // A short piece is moved as one block of this many bytes, the bytes past
  // it overwritten by what follows or left past the end of the output.
  static constexpr std::size_t kPieceSpill = 16;

  static void PutPiece(char* out, const char* piece, std::size_t length) {
    if (length <= kPieceSpill) {
      std::memcpy(out, piece, kPieceSpill);
    } else {
      CopyBytes(out, piece, length);
    }
  }

  static char* EndLine(char* out) {
    out[0] = '\r';
    out[1] = '\n';
    return out + 2;
  }

  template <typename Times>
  static char* PutField(char* out, FieldKind kind, const CueInTemplate<Times>& in_template,
                        std::size_t bars) {
    if (kind == FieldKind::kText) {
      return PutTextWithBarsReplaced(out, in_template.cue, in_template.filling.new_line_token,
                                     bars);
    }
    return in_template.times.Put(out, in_template.cue, kind);
  }

  // The rare line whose pieces are not what filling gives: filled as the template asks.
  template <typename Times>
  ShortString FilledInTurn(const CueInTemplate<Times>& in_template, std::size_t bars) const {
    TemplateFields fields =
        FieldsOfCue(in_template.cue, in_template.filling, in_template.frame_rate);
    char text[ShortString::kCapacity];
    const char* const text_end = PutTextWithBarsReplaced(text, in_template.cue,
                                                         in_template.filling.new_line_token, bars);
    fields.text = std::string_view(text, static_cast<std::size_t>(text_end - text));
    return FillPlaceholders(template_line_, fields);
  }

  ShortString template_line_;
  // The line and its CR LF, the pieces copied from here, with room for the
  // spill of the last.
  std::array<char, ShortString::kCapacity + 2 + kPieceSpill> line_with_end_{};
  Slot slots_[kSlots] = {};
  std::size_t tail_start_ = 0;
  std::size_t tail_with_end_length_ = 0;
  std::size_t placeholder_count_ = 0;
  // Of the placeholders filled after the first.
  std::size_t later_placeholder_bytes_ = 0;
  unsigned used_fields_ = 0;
  std::size_t most_bytes_ = 0;
  // Pieces up to this many bytes, CR LF included, are surely what filling in
  // turn gives.
  std::size_t most_bytes_in_pieces_ = 0;
};

// Consecutive template lines for one cue whose text goes in pieces, made
// right in the buffer in one call; the first replaces bars_before + 1 bars.
template <typename Times>
class TemplateLinesOfCue {
 public:
  TemplateLinesOfCue(std::span<const TemplateLayout> layouts, std::size_t most_bytes,
                     std::size_t bars_before, const CueInTemplate<Times>& cue)
      : layouts_(layouts), most_bytes_(most_bytes), bars_before_(bars_before), cue_(cue) {}

  std::size_t MostBytes() const { return most_bytes_; }

  char* PutInto(char* out) const {
    std::size_t bars = bars_before_;
    for (const TemplateLayout& layout : layouts_) out = layout.PutLine(out, cue_, ++bars);
    return out;
  }

 private:
  std::span<const TemplateLayout> layouts_;
  std::size_t most_bytes_;
  std::size_t bars_before_;
  const CueInTemplate<Times>& cue_;
};

// The template lines in runs written one call each, each run's most bytes
// kept far below the smallest buffer a whole call must fit in.
struct TemplateRun {
  std::size_t first;
  std::size_t count;
  std::size_t most_bytes;
};

std::vector<TemplateRun> RunsOf(const std::vector<TemplateLayout>& layouts) {
  constexpr std::size_t kMostRunBytes = 1 << 14;
  std::vector<TemplateRun> runs;
  for (std::size_t line = 0; line < layouts.size(); ++line) {
    const std::size_t bytes = layouts[line].MostBytes();
    if (runs.empty() || runs.back().most_bytes + bytes > kMostRunBytes) {
      runs.push_back({line, 0, 0});
    }
    ++runs.back().count;
    runs.back().most_bytes += bytes;
  }
  return runs;
}

// Writes the cue's template lines, a run a call.
template <typename Times>
void PutInPieces(TextBuffer& out, const std::vector<TemplateLayout>& layouts,
                 const std::vector<TemplateRun>& runs, const CueInTemplate<Times>& cue) {
  for (const TemplateRun& run : runs) {
    out.Write(TemplateLinesOfCue<Times>(std::span(layouts).subspan(run.first, run.count),
                                        run.most_bytes, run.first, cue));
  }
}

// Calls convert with the time fields of the filling's mode and style.
template <typename Convert>
void WithTimeFields(const TemplateFilling& filling, double frame_rate, Convert&& convert) {
  if (filling.time_mode == TimeMode::kFrameBased) return convert(InputFrameTexts{});
  return WithClockStyle(filling.clock_style, [&](auto kStyle) {
    return convert(StyledClockTimes<kStyle.value>{{frame_rate, filling.retiming}});
  });
}

}  // namespace

TemplateFields FieldsOfCue(const Cue& cue, const TemplateFilling& filling, double frame_rate,
                           bool start_wanted, bool end_wanted) {
  TemplateFields fields;
  if (start_wanted)
    fields.start = FrameField(cue.start_frame_text, cue.start, filling, frame_rate);
  if (end_wanted) fields.end = FrameField(cue.end_frame_text, cue.end, filling, frame_rate);
  fields.text = TemplateTextOf(cue);
  return fields;
}

void ConvertThroughTemplate(Conversion& conversion, const StringList& custom_template,
                            const TemplateFilling& filling, double frame_rate) {
  std::vector<TemplateLayout> layouts;
  ShortString template_line;
  for (const StringNode* node = custom_template.NextNode(custom_template.ListHead());
       node != custom_template.ListEnd(); node = custom_template.NextNode(node)) {
    custom_template.NodeText(node, template_line);
    layouts.emplace_back(template_line);
  }
  const auto any_uses = [&layouts](FieldKind kind) {
    return std::any_of(layouts.begin(), layouts.end(),
                       [kind](const TemplateLayout& layout) { return layout.Uses(kind); });
  };
  const bool start_wanted = any_uses(FieldKind::kStart);
  // The start field can make an "<END>" that the template line does not hold.
  const bool end_wanted = start_wanted || any_uses(FieldKind::kEnd);
  const std::string_view token = filling.new_line_token;
  const bool token_has_bar = token.find('|') != std::string_view::npos;
  // Each template line replaces one more bar of the text. The text goes in
  // pieces unless a token's own bar is found again or the text, as the
  // template's fields hold it, is cut.
  // A text no longer than this fits whatever bars it holds.
  const std::size_t most_growth = layouts.size() * (std::max<std::size_t>(token.size(), 1) - 1);
  const std::size_t surely_fitting_bytes =
      most_growth <= ShortString::kCapacity ? ShortString::kCapacity - most_growth : 0;
  const std::vector<TemplateRun> runs = RunsOf(layouts);
  WithTimeFields(filling, frame_rate, [&]<typename Times>(const Times& times) {
    conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
      const std::size_t text_bytes = TemplateTextBytes(cue);
      const bool text_goes_in_pieces =
          !token_has_bar && (text_bytes <= surely_fitting_bytes ||
                             LongTextFits(cue, text_bytes, token.size(), layouts.size()));
      if (!text_goes_in_pieces) {
        TemplateFields fields = FieldsOfCue(cue, filling, frame_rate, start_wanted, end_wanted);
        for (const TemplateLayout& layout : layouts) {
          ReplaceBar(fields, token);
          out.Line(TemplateLayout::FillPlaceholders(layout.Line(), fields));
        }
        return;
      }
      const CueInTemplate<Times> in_template{cue, filling, frame_rate, times,
                                             Times::UnfitFields(cue)};
      PutInPieces(out, layouts, runs, in_template);
    });
  });
}

void WriteCustomFormat(Conversion& conversion, const WriterSettings& settings) {
  // Asked only now: the dialogue writes the header lines to the output as they are typed.
  const CustomTemplate& custom = settings.template_source->TemplateFor(conversion.Output());
  TemplateFilling filling = custom.filling;
  filling.retiming = settings.TimeRetiming();
  ConvertThroughTemplate(conversion, custom.lines, filling, settings.frame_rate);
}

const Format kCustomFormat = {
    .name = "custom",
    .common_name = "Custom Subtitle Format",
    .label = "Custom Subtitle Format (*.XXX)",
    .extension = ".txt",
    .menu_number = 22,
    .write = WriteCustomFormat,
    .frame_rate = FrameRateNeed::kForClockTimes,
    .needs_template = true,
};
