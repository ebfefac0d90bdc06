#include "custom/custom_format.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "common/copy_bytes.h"
#include "custom/template_source.h"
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

enum class FieldKind { kNone, kStart, kEnd, kText };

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

// The template's text, cut to 255 characters as the template's fields are.
ShortString TemplateTextOf(const Cue& cue) {
  ShortString text(cue.lines.front());
  for (const std::string_view line : cue.lines.subspan(1)) {
    text.Append('|');
    text.Append(line);
  }
  return text;
}

// The first bars of text (at most bars of them) each replaced by token, which
// holds no bar, stored at out; returns the end. This is what replacing them
// one after the other gives while no step passes 255.
char* PutTextWithBarsReplaced(char* out, std::string_view text, std::string_view token,
                              std::size_t& bars) {
  for (; bars > 0; --bars) {
    const std::size_t bar = text.find('|');
    if (bar == std::string_view::npos) break;
    CopyBytes(out, text.data(), bar);
    out += bar;
    CopyBytes(out, token.data(), token.size());
    out += token.size();
    text.remove_prefix(bar + 1);
  }
  CopyBytes(out, text.data(), text.size());
  return out + text.size();
}

// The same over the template's text of the cue, line by line.
char* PutTextWithBarsReplaced(char* out, const Cue& cue, std::string_view token,
                              std::size_t bars) {
  out = PutTextWithBarsReplaced(out, cue.lines.front(), token, bars);
  for (const std::string_view line : cue.lines.subspan(1)) {
    if (bars > 0) {
      CopyBytes(out, token.data(), token.size());
      out += token.size();
      --bars;
    } else {
      *out++ = '|';
    }
    out = PutTextWithBarsReplaced(out, line, token, bars);
  }
  return out;
}

// One cue as the template lines put it in, for a cue whose text goes in pieces.
struct CueInTemplate {
  const Cue& cue;
  const TemplateFilling& filling;
  double frame_rate;
  // Whether the frame texts may go in before other placeholders are sought.
  bool start_is_inert;
  bool end_is_inert;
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
    for (const FieldKind kind : {FieldKind::kStart, FieldKind::kEnd, FieldKind::kText}) {
      const std::size_t at = line.find(PlaceholderOf(kind));
      if (at == std::string_view::npos) continue;
      found[count++] = {at, kind};
    }
    // The fill order, START, END, TEXT, before the slots sort them by place.
    for (std::size_t step = 0; step < count; ++step) fill_order_[step] = found[step].kind;
    // The placeholders cannot overlap one another: none begins with what another ends in.
    for (std::size_t sorted = 1; sorted < count; ++sorted) {
      for (std::size_t at = sorted; at > 0 && found[at].at < found[at - 1].at; --at) {
        std::swap(found[at], found[at - 1]);
      }
    }
    std::size_t from = 0;
    for (std::size_t slot = 0; slot < count; ++slot) {
      slots_[slot] = {from, found[slot].at - from, found[slot].kind};
      from = found[slot].at + PlaceholderOf(found[slot].kind).size();
    }
    tail_start_ = from;
    placeholder_count_ = count;
  }

  const ShortString& Line() const { return template_line_; }

  bool Uses(FieldKind kind) const {
    return std::any_of(slots_, slots_ + placeholder_count_,
                       [kind](const Slot& slot) { return slot.field == kind; });
  }

  // The line for a cue whose text goes in pieces, the first bars of its text
  // replaced by the new-line token, as one part made right in the buffer.
  class FilledLine {
   public:
    FilledLine(const TemplateLayout& layout, const CueInTemplate& cue, std::size_t bars)
        : layout_(layout), cue_(cue), bars_(bars) {}

    // The pieces of the line, then what filling it in turn may take instead.
    std::size_t MostBytes() const {
      return 2 * ShortString::kCapacity +
             2 * std::max(ClockText::kMostBytes, ShortString::kCapacity);
    }

    char* PutInto(char* out) const {
      const std::string_view line = layout_.template_line_;
      std::size_t field_lengths[kFieldKinds] = {};
      char* at = out;
      for (std::size_t slot = 0; slot < layout_.placeholder_count_; ++slot) {
        const Slot& piece = layout_.slots_[slot];
        CopyBytes(at, line.data() + piece.literal_start, piece.literal_length);
        at += piece.literal_length;
        char* const field = at;
        at = PutField(at, piece.field);
        field_lengths[static_cast<std::size_t>(piece.field)] = static_cast<std::size_t>(at - field);
      }
      const std::string_view tail = line.substr(layout_.tail_start_);
      CopyBytes(at, tail.data(), tail.size());
      at += tail.size();
      if (layout_.FitsInPieces(field_lengths, cue_)) return at;
      const ShortString filled = FilledInTurn();
      CopyBytes(out, filled.begin(), filled.size());
      return out + filled.size();
    }

   private:
    char* PutField(char* out, FieldKind kind) const {
      const Cue& cue = cue_.cue;
      const TemplateFilling& filling = cue_.filling;
      if (kind == FieldKind::kText) {
        return PutTextWithBarsReplaced(out, cue, filling.new_line_token, bars_);
      }
      const bool start = kind == FieldKind::kStart;
      if (filling.time_mode == TimeMode::kTimeBased) {
        return ClockText(start ? cue.start : cue.end, cue_.frame_rate, filling.clock_style,
                         filling.retiming)
            .PutInto(out);
      }
      const std::string_view frame_text = start ? cue.start_frame_text : cue.end_frame_text;
      CopyBytes(out, frame_text.data(), frame_text.size());
      return out + frame_text.size();
    }

    // The rare line whose pieces are not what filling gives: filled as the template asks.
    ShortString FilledInTurn() const {
      TemplateFields fields = FieldsOfCue(cue_.cue, cue_.filling, cue_.frame_rate);
      char text[ShortString::kCapacity];
      const char* const text_end =
          PutTextWithBarsReplaced(text, cue_.cue, cue_.filling.new_line_token, bars_);
      fields.text = std::string_view(text, static_cast<std::size_t>(text_end - text));
      return FillPlaceholders(layout_.template_line_, fields);
    }

    const TemplateLayout& layout_;
    const CueInTemplate& cue_;
    std::size_t bars_;
  };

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
  static constexpr std::size_t kSlots = 3;
  static constexpr std::size_t kFieldKinds = 4;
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

  // False where only filling the line in turn gives it exactly. Filling cuts
  // the line to 255 after every step, while later placeholders are still in
  // it: no step may pass 255.
  bool FitsInPieces(const std::size_t (&field_lengths)[kFieldKinds],
                    const CueInTemplate& cue) const {
    std::size_t length = template_line_.size();
    for (std::size_t step = 0; step < placeholder_count_; ++step) {
      const FieldKind kind = fill_order_[step];
      if (kind == FieldKind::kStart && !cue.start_is_inert) return false;
      if (kind == FieldKind::kEnd && !cue.end_is_inert) return false;
      length = length - PlaceholderOf(kind).size() + field_lengths[static_cast<std::size_t>(kind)];
      if (length > ShortString::kCapacity) return false;
    }
    return true;
  }

  ShortString template_line_;
  Slot slots_[kSlots] = {};
  FieldKind fill_order_[kSlots] = {};
  std::size_t tail_start_ = 0;
  std::size_t placeholder_count_ = 0;
};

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
  const auto text_goes_in_pieces = [&](const Cue& cue) {
    if (token_has_bar) return false;
    const std::size_t bytes = TemplateTextBytes(cue);
    if (token.size() <= 1) return bytes <= ShortString::kCapacity;  // it never grows
    // A longer token makes it grow with every bar replaced, and a text has no
    // more bars than bytes: the bars are counted only where that bound fails.
    const auto fits_with = [&](std::size_t bars) {
      return bytes + std::min(bars, layouts.size()) * (token.size() - 1) <= ShortString::kCapacity;
    };
    return fits_with(bytes) || fits_with(TemplateTextBars(cue));
  };
  const bool frame_based = filling.time_mode == TimeMode::kFrameBased;
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    if (!text_goes_in_pieces(cue)) {
      TemplateFields fields = FieldsOfCue(cue, filling, frame_rate, start_wanted, end_wanted);
      for (const TemplateLayout& layout : layouts) {
        ReplaceBar(fields, token);
        out.Line(TemplateLayout::FillPlaceholders(layout.Line(), fields));
      }
      return;
    }
    const CueInTemplate in_template{
        cue, filling, frame_rate,
        !frame_based || IsInert(cue.start_frame_text),
        !frame_based || IsInert(cue.end_frame_text)};
    std::size_t bars = 0;
    for (const TemplateLayout& layout : layouts) {
      out.Line(TemplateLayout::FilledLine(layout, in_template, ++bars));
    }
  });
}

void WriteCustomFormat(Conversion& conversion, const WriterSettings& settings) {
  // Asked only now: the dialogue writes the header lines to the output as they are typed.
  const CustomTemplate& custom = settings.template_source->TemplateFor(conversion.Output());
  TemplateFilling filling = custom.filling;
  filling.retiming = settings.TimeRetiming();
  ConvertThroughTemplate(conversion, custom.lines, filling, settings.frame_rate);
}
