#include "custom/custom_format.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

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
ShortString FrameField(std::string_view frame_text, std::int32_t frame,
                       const TemplateFilling& filling, double frame_rate) {
  if (filling.time_mode == TimeMode::kFrameBased) return frame_text;
  return FrameToClock(frame, frame_rate, filling.clock_style);
}

constexpr std::string_view kStartPlaceholder = "<START>";
constexpr std::string_view kEndPlaceholder = "<END>";
constexpr std::string_view kTextPlaceholder = "<TEXT>";

void FillPlaceholder(ShortString& line, std::string_view placeholder, std::string_view field) {
  ReplaceFirstFrom(line, placeholder, field, 0);
}

enum class FieldKind { kNone, kStart, kEnd, kText };

// The first "<START>", "<END>" and "<TEXT>" of a template line, found once.
// Where the fields cannot make or hide a placeholder and the line is not cut,
// filling the line in turn gives exactly the pieces between the placeholders
// with the fields put between them, which go out without building the line.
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
    for (std::size_t slot = count; slot < kSlots; ++slot)
      slots_[slot] = {from, 0, FieldKind::kNone};
    tail_start_ = from;
    placeholder_count_ = count;
  }

  bool Uses(FieldKind kind) const {
    return std::any_of(std::begin(slots_), std::end(slots_),
                       [kind](const Slot& slot) { return slot.field == kind; });
  }

  void Write(TextBuffer& out, TemplateFields& fields, const TemplateFilling& filling) const {
    ReplaceBar(fields, filling.new_line_token);
    if (!FitsInPieces(fields)) {
      out.Line(FillPlaceholders(template_line_, fields));
      return;
    }
    const std::string_view line = template_line_;
    const auto literal = [line](const Slot& slot) {
      return line.substr(slot.literal_start, slot.literal_length);
    };
    const auto field = [&fields](const Slot& slot) { return FieldOf(slot.field, fields); };
    const std::string_view tail = line.substr(tail_start_);
    // Only the pieces the line has: a template line takes the same branch for every cue.
    switch (placeholder_count_) {
      case 0:
        out.Line(line);
        break;
      case 1:
        out.Line(literal(slots_[0]), field(slots_[0]), tail);
        break;
      case 2:
        out.Line(literal(slots_[0]), field(slots_[0]), literal(slots_[1]), field(slots_[1]), tail);
        break;
      default:
        out.Line(literal(slots_[0]), field(slots_[0]), literal(slots_[1]), field(slots_[1]),
                 literal(slots_[2]), field(slots_[2]), tail);
        break;
    }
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

  static std::string_view FieldOf(FieldKind kind, const TemplateFields& fields) {
    switch (kind) {
      case FieldKind::kStart:
        return fields.start;
      case FieldKind::kEnd:
        return fields.end;
      case FieldKind::kText:
        return fields.text;
      case FieldKind::kNone:
        break;
    }
    return {};
  }

  // A field put in before other placeholders are sought must neither be empty,
  // which could join the pieces around it into a placeholder, nor hold any
  // character of one.
  static bool IsInert(std::string_view field) {
    static constexpr std::array<bool, 256> kInPlaceholders = [] {
      std::array<bool, 256> table{};
      for (const char c : std::string_view("<>ADENRSTX"))
        table[static_cast<unsigned char>(c)] = true;
      return table;
    }();
    return !field.empty() && std::none_of(field.begin(), field.end(), [](char c) {
      return kInPlaceholders[static_cast<unsigned char>(c)];
    });
  }

  // False where only filling the line in turn gives it exactly. Filling cuts
  // the line to 255 after every step, while later placeholders are still in
  // it: no step may pass 255.
  bool FitsInPieces(const TemplateFields& fields) const {
    std::size_t length = template_line_.size();
    for (const FieldKind kind : {FieldKind::kStart, FieldKind::kEnd, FieldKind::kText}) {
      if (!Uses(kind)) continue;
      const std::string_view field = FieldOf(kind, fields);
      if (kind != FieldKind::kText && !IsInert(field)) return false;
      length = length - PlaceholderOf(kind).size() + field.size();
      if (length > ShortString::kCapacity) return false;
    }
    return true;
  }

  ShortString template_line_;
  Slot slots_[kSlots] = {};
  std::size_t tail_start_ = 0;
  std::size_t placeholder_count_ = 0;
};

}  // namespace

TemplateFields FieldsOfCue(const Cue& cue, const TemplateFilling& filling, double frame_rate,
                           bool start_wanted, bool end_wanted) {
  TemplateFields fields;
  if (start_wanted)
    fields.start = FrameField(cue.start_frame_text, cue.start_frame, filling, frame_rate);
  if (end_wanted) fields.end = FrameField(cue.end_frame_text, cue.end_frame, filling, frame_rate);
  fields.text = cue.text;
  return fields;
}

ShortString FillTemplateLine(const ShortString& template_line, TemplateFields& fields,
                             const TemplateFilling& filling) {
  ReplaceBar(fields, filling.new_line_token);
  return TemplateLayout::FillPlaceholders(template_line, fields);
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
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    TemplateFields fields = FieldsOfCue(cue, filling, frame_rate, start_wanted, end_wanted);
    for (const TemplateLayout& layout : layouts) layout.Write(out, fields, filling);
  });
}

void WriteCustomFormat(Conversion& conversion, const WriterSettings& settings) {
  // Asked only now: the dialogue writes the header lines to the output as they are typed.
  const CustomTemplate& custom = settings.template_source->TemplateFor(conversion.Output());
  ConvertThroughTemplate(conversion, custom.lines, custom.filling, settings.frame_rate);
}
