#include "formats/ttml/ttml_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formats/ttml/ttml_time.h"
#include "pipeline/held_cue.h"
#include "platform/input_file.h"
#include "platform/refusal.h"
#include "platform/xml_parser.h"

namespace {

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
// Past these a document is refused: they bound what its head may hold.
constexpr std::size_t kMostDefinitions = 4096;
constexpr std::size_t kMostDepth = 256;
// Text of one cue past this is skipped.
constexpr std::size_t kMostCueText = 64 * 1024;
constexpr std::size_t kBlockBytes = 16 * 1024;

// A name as the parser gives it, its namespace apart.
struct XmlName {
  std::string_view space;
  std::string_view local;
};
XmlName SplitName(std::string_view name) {
  const std::size_t gap = name.rfind(' ');
  if (gap == std::string_view::npos) return {{}, name};
  return {name.substr(0, gap), name.substr(gap + 1)};
}

// TTML's own namespace (and DFXP's drafts'), or none at all.
bool IsTtmlElement(std::string_view space) {
  return space.empty() || space == "http://www.w3.org/ns/ttml" || space.ends_with("/ttaf1");
}
bool IsStylingAttribute(std::string_view space) {
  return space.ends_with("#styling") || space.ends_with("#style");
}
bool IsParameterAttribute(std::string_view space) { return space.ends_with("#parameter"); }

enum class Element : std::uint8_t {
  kTt, kHead, kStyling, kStyle, kLayout, kRegion, kBody, kDiv, kP, kSpan, kBr, kOther
};
Element ElementOf(XmlName name) {
  if (!IsTtmlElement(name.space)) return Element::kOther;
  static constexpr std::pair<std::string_view, Element> kElements[] = {
      {"tt", Element::kTt},       {"head", Element::kHead},     {"styling", Element::kStyling},
      {"style", Element::kStyle}, {"layout", Element::kLayout}, {"region", Element::kRegion},
      {"body", Element::kBody},   {"div", Element::kDiv},       {"p", Element::kP},
      {"span", Element::kSpan},   {"br", Element::kBr}};
  for (const auto& [local, element] : kElements) {
    if (name.local == local) return element;
  }
  return Element::kOther;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  constexpr std::string_view kSpace = " \t\r\n";
  while (true) {
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return words;
    text.remove_prefix(first);
    const std::size_t end = std::min(text.find_first_of(kSpace), text.size());
    words.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
}

// The colours TTML names, as 0xBBGGRR.
std::optional<std::uint32_t> NamedColour(std::string_view name) {
  static constexpr std::pair<std::string_view, std::uint32_t> kColours[] = {
      {"black", 0x000000},   {"silver", 0xC0C0C0}, {"gray", 0x808080},   {"white", 0xFFFFFF},
      {"maroon", 0x000080},  {"red", 0x0000FF},    {"purple", 0x800080}, {"fuchsia", 0xFF00FF},
      {"magenta", 0xFF00FF}, {"green", 0x008000},  {"lime", 0x00FF00},   {"olive", 0x008080},
      {"yellow", 0x00FFFF},  {"navy", 0x800000},   {"blue", 0xFF0000},   {"teal", 0x808000},
      {"aqua", 0xFFFF00},    {"cyan", 0xFFFF00}};
  for (const auto& [colour_name, value] : kColours) {
    if (name == colour_name) return value;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> HexDigits(std::string_view digits) {
  std::uint32_t value = 0;
  for (const char c : digits) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

// "#RRGGBB", "#RRGGBBAA", "rgb(R,G,B)", "rgba(R,G,B,A)" or a name, as
// 0xBBGGRR (the alpha dropped); null for any other.
std::optional<std::uint32_t> ParseColour(std::string_view text) {
  const std::vector<std::string_view> words = Words(text);
  if (words.size() != 1) return std::nullopt;
  text = words.front();
  if (text.starts_with('#') && (text.size() == 7 || text.size() == 9)) {
    const std::optional<std::uint32_t> red = HexDigits(text.substr(1, 2));
    const std::optional<std::uint32_t> green = HexDigits(text.substr(3, 2));
    const std::optional<std::uint32_t> blue = HexDigits(text.substr(5, 2));
    if (!red || !green || !blue || (text.size() == 9 && !HexDigits(text.substr(7, 2)))) {
      return std::nullopt;
    }
    return *red | *green << 8 | *blue << 16;
  }
  for (const std::string_view function : {"rgb(", "rgba("}) {
    if (!text.starts_with(function) || !text.ends_with(')')) continue;
    std::string_view rest = text.substr(function.size(), text.size() - function.size() - 1);
    std::array<std::uint32_t, 4> parts{};
    const std::size_t count = function.size() == 4 ? 3 : 4;
    for (std::size_t index = 0; index < count; ++index) {
      const std::size_t comma = std::min(rest.find(','), rest.size());
      const std::string_view part = rest.substr(0, comma);
      std::uint32_t value = 0;
      if (part.empty() || part.size() > 3) return std::nullopt;
      for (const char c : part) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
      }
      if (value > 255) return std::nullopt;
      parts[index] = value;
      const bool last = index + 1 == count;
      if (last != (comma == rest.size())) return std::nullopt;
      rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    return parts[0] | parts[1] << 8 | parts[2] << 16;
  }
  return NamedColour(text);
}

// A length of tts:origin as a share of the root's height, where its unit
// lets it be told: percent, pixels of the root's extent, or cells.
struct RootSize {
  std::optional<double> height_pixels;
  double rows = 15;
};
std::optional<double> HeightShare(std::string_view length, const RootSize& root) {
  const auto number_before = [&](std::string_view unit) -> std::optional<double> {
    if (!length.ends_with(unit)) return std::nullopt;
    const std::string digits(length.substr(0, length.size() - unit.size()));
    if (digits.empty() || digits.find_first_not_of("0123456789.+-") != std::string::npos) {
      return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    if (end != digits.c_str() + digits.size()) return std::nullopt;
    return value;
  };
  if (const std::optional<double> percent = number_before("%")) return *percent / 100;
  if (const std::optional<double> pixels = number_before("px")) {
    if (!root.height_pixels || *root.height_pixels <= 0) return std::nullopt;
    return *pixels / *root.height_pixels;
  }
  if (const std::optional<double> cells = number_before("c")) return *cells / root.rows;
  return std::nullopt;
}

// The styles a cue's text takes, and those that place a region; each unset
// where nothing said it.
struct Styles {
  std::optional<bool> italic;
  std::optional<bool> bold;
  std::optional<bool> underline;
  std::optional<bool> strike;
  std::optional<std::uint32_t> colour;
  std::optional<bool> aligned_before;
  std::optional<bool> in_upper_third;

  // Those of over that are set replace these.
  void Take(const Styles& over) {
    const auto take = [](auto& mine, const auto& theirs) {
      if (theirs) mine = theirs;
    };
    take(italic, over.italic);
    take(bold, over.bold);
    take(underline, over.underline);
    take(strike, over.strike);
    take(colour, over.colour);
    take(aligned_before, over.aligned_before);
    take(in_upper_third, over.in_upper_third);
  }
};

// A style element (or a region) as defined: its own attributes and the
// styles it refers to.
struct StyleDefinition {
  Styles own;
  std::vector<std::string> references;
};

// Times past this stay there: each time expression is far below it, and a
// sum of two far below INT64_MAX, however many children a seq container has.
constexpr std::int64_t kLatest = std::int64_t{1} << 52;
std::int64_t Later(std::int64_t time, std::int64_t offset) {
  return std::min(time + offset, kLatest);
}

// Where a region puts its cues.
enum class Placement : std::uint8_t { kDefault, kTop, kBottom };

// An element of body as it stands open.
struct OpenElement {
  Element element = Element::kOther;
  // Absolute, in milliseconds; the end unresolved where nothing bounds it.
  std::int64_t begin = 0;
  std::optional<std::int64_t> end;
  bool sequential = false;
  // In a seq container, where the next child's times count from.
  std::int64_t next_child_base = 0;
  // The latest end of its children, for its own end where it has none.
  std::optional<std::int64_t> latest_child_end;
  Styles styles;
  Placement placement = Placement::kDefault;
};

class TtmlReader final : public CueReader, private XmlHandler {
 public:
  TtmlReader(TextFileReader& input, const ReaderSettings& settings)
      : file_(input.File()),
        offset_(input.Offset()),
        with_styles_(settings.style_codes == StyleCodes::kTranslate),
        parser_(*this, input.File().Name()) {}

  const Cue* Next() override {
    return cues_.Next([this](HeldCue& cue) { return ReadCue(cue); }, with_styles_);
  }

 private:
  // Parses until a p gives a cue into cue; false at the end of the document.
  bool ReadCue(HeldCue& cue) {
    cue_ = &cue;
    cue_ready_ = false;
    while (!cue_ready_) {
      if (paused_) {
        paused_ = !parser_.Resume();
        continue;
      }
      if (finished_) return false;
      block_.resize(kBlockBytes);
      const std::size_t read = file_.ReadAt(block_.data(), block_.size(), offset_);
      block_.resize(read);
      offset_ += read;
      finished_ = read == 0;
      paused_ = !parser_.Parse(block_, finished_);
    }
    return true;
  }

  [[noreturn]] void Refuse(const std::string& reason) const {
    throw Refusal::AtLine(parser_.InputName(), parser_.Line(), reason);
  }

  std::int64_t TimeOf(std::string_view name, std::string_view value) const {
    const std::optional<std::int64_t> time = ParseTtmlTime(value, rates_);
    if (!time) Refuse("'" + std::string(value) + "' is not a time expression (" +
                      std::string(name) + ")");
    return *time;
  }

  void StartElement(std::string_view name, const char* const* attributes) override;
  void EndElement(std::string_view name) override;
  void Text(std::string_view text) override;

  void ReadRoot(const char* const* attributes);
  // The styles the attributes set, and the styles they refer to.
  StyleDefinition ReadStyles(const char* const* attributes) const;
  // What the references come to, in order, each with the styles it refers to first.
  Styles Resolved(const StyleDefinition& definition, std::size_t depth = 0) const;
  void DefineStyle(const char* const* attributes);
  void StartTimed(Element element, const char* const* attributes);
  void EndTimed();
  void BeginCue(const OpenElement& p);
  void FinishCue();
  // Appends text in the styles of the element open innermost.
  void AppendText(std::string_view text);
  void BreakLine();
  // Ends the spans of the styles that differ from wanted, and starts those of wanted.
  void SwitchStyles(const Styles& wanted);
  void EndSpans();

  const InputFile& file_;
  std::uint64_t offset_;
  const bool with_styles_;
  XmlParser parser_;
  std::string block_;
  bool paused_ = false;
  bool finished_ = false;
  HeldCues cues_;
  HeldCue* cue_ = nullptr;
  bool cue_ready_ = false;

  TtmlTimeRates rates_;
  RootSize root_size_;
  std::map<std::string, StyleDefinition, std::less<>> styles_;
  std::map<std::string, Placement, std::less<>> regions_;
  // Every element open, the innermost last: its kind, and for the timed ones
  // and spans their times and styles.
  std::vector<Element> elements_;
  std::vector<OpenElement> timed_;
  // The region being defined, and its id.
  std::optional<StyleDefinition> region_;
  std::string region_id_;

  // The cue being read: the p open, the text of what it holds.
  bool in_p_ = false;
  // Spans open inside the p (and elements of no meaning there, whose text is skipped).
  std::vector<std::optional<Styles>> spans_;
  std::size_t cue_text_ = 0;
  bool line_has_text_ = false;
  bool space_pending_ = false;
  // The style spans running in the line being built, where they began.
  Styles running_;
  std::array<std::uint32_t, 5> running_since_{};
};

void TtmlReader::ReadRoot(const char* const* attributes) {
  std::optional<std::int64_t> tick_rate;
  bool frame_rate_given = false;
  for (const char* const* attribute = attributes; *attribute != nullptr; attribute += 2) {
    const XmlName name = SplitName(attribute[0]);
    const std::string_view value = attribute[1];
    const auto rate = [&](auto parse) {
      const std::optional<std::int64_t> parsed = parse(value);
      if (!parsed) Refuse("'" + std::string(value) + "' is not a rate (" +
                          std::string(name.local) + ")");
      return *parsed;
    };
    if (IsParameterAttribute(name.space)) {
      if (name.local == "frameRate") {
        rates_.frame_rate = rate(ParseTtmlRate);
        frame_rate_given = true;
      } else if (name.local == "subFrameRate") {
        rates_.sub_frame_rate = rate(ParseTtmlRate);
      } else if (name.local == "tickRate") {
        tick_rate = rate(ParseTtmlTickRate);
      } else if (name.local == "frameRateMultiplier") {
        const std::vector<std::string_view> words = Words(value);
        const std::optional<std::int64_t> numerator =
            words.size() == 2 ? ParseTtmlRate(words[0]) : std::nullopt;
        const std::optional<std::int64_t> denominator =
            words.size() == 2 ? ParseTtmlRate(words[1]) : std::nullopt;
        if (!numerator || !denominator) {
          Refuse("'" + std::string(value) + "' is not a multiplier (frameRateMultiplier)");
        }
        rates_.multiplier_numerator = *numerator;
        rates_.multiplier_denominator = *denominator;
      } else if (name.local == "cellResolution") {
        const std::vector<std::string_view> words = Words(value);
        if (words.size() == 2) {
          if (const std::optional<std::int64_t> rows = ParseTtmlRate(words[1])) {
            root_size_.rows = static_cast<double>(*rows);
          }
        }
      }
    } else if (IsStylingAttribute(name.space) && name.local == "extent") {
      const std::vector<std::string_view> words = Words(value);
      if (words.size() == 2 && words[1].ends_with("px")) {
        const std::string height(words[1].substr(0, words[1].size() - 2));
        char* end = nullptr;
        const double pixels = std::strtod(height.c_str(), &end);
        if (!height.empty() && end == height.c_str() + height.size()) {
          root_size_.height_pixels = pixels;
        }
      }
    }
  }
  if (tick_rate) {
    rates_.tick_numerator = *tick_rate;
  } else if (frame_rate_given) {
    rates_.tick_numerator =
        rates_.frame_rate * rates_.multiplier_numerator * rates_.sub_frame_rate;
    rates_.tick_denominator = rates_.multiplier_denominator;
  }
}

StyleDefinition TtmlReader::ReadStyles(const char* const* attributes) const {
  StyleDefinition definition;
  Styles& styles = definition.own;
  for (const char* const* attribute = attributes; *attribute != nullptr; attribute += 2) {
    const XmlName name = SplitName(attribute[0]);
    const std::string_view value = attribute[1];
    if (name.space.empty() && name.local == "style") {
      for (const std::string_view word : Words(value)) definition.references.emplace_back(word);
      continue;
    }
    if (!IsStylingAttribute(name.space)) continue;
    const std::vector<std::string_view> words = Words(value);
    const std::string_view first = words.empty() ? std::string_view() : words.front();
    if (name.local == "fontStyle") {
      if (first == "italic" || first == "oblique") styles.italic = true;
      if (first == "normal") styles.italic = false;
    } else if (name.local == "fontWeight") {
      if (first == "bold") styles.bold = true;
      if (first == "normal") styles.bold = false;
    } else if (name.local == "textDecoration") {
      for (const std::string_view word : words) {
        if (word == "none") styles.underline = styles.strike = false;
        if (word == "underline") styles.underline = true;
        if (word == "noUnderline") styles.underline = false;
        if (word == "lineThrough") styles.strike = true;
        if (word == "noLineThrough") styles.strike = false;
      }
    } else if (name.local == "color") {
      if (const std::optional<std::uint32_t> colour = ParseColour(value)) styles.colour = colour;
    } else if (name.local == "displayAlign") {
      if (first == "before") styles.aligned_before = true;
      if (first == "center" || first == "after") styles.aligned_before = false;
    } else if (name.local == "origin" && words.size() == 2) {
      if (const std::optional<double> share = HeightShare(words[1], root_size_)) {
        styles.in_upper_third = *share * 3 < 1;
      }
    }
  }
  return definition;
}

Styles TtmlReader::Resolved(const StyleDefinition& definition, std::size_t depth) const {
  Styles styles;
  // A loop of references, or one too deep, stops there.
  if (depth < 16) {
    for (const std::string& reference : definition.references) {
      const auto found = styles_.find(reference);
      if (found != styles_.end()) styles.Take(Resolved(found->second, depth + 1));
    }
  }
  styles.Take(definition.own);
  return styles;
}

std::string_view IdOf(const char* const* attributes) {
  for (const char* const* attribute = attributes; *attribute != nullptr; attribute += 2) {
    const XmlName name = SplitName(attribute[0]);
    if (name.space == kXmlNamespace && name.local == "id") return attribute[1];
  }
  return {};
}

void TtmlReader::DefineStyle(const char* const* attributes) {
  const std::string_view id = IdOf(attributes);
  if (id.empty()) return;
  if (styles_.size() >= kMostDefinitions) Refuse("more than 4096 styles");
  styles_.insert_or_assign(std::string(id), ReadStyles(attributes));
}

void TtmlReader::StartElement(std::string_view name, const char* const* attributes) {
  if (elements_.size() >= kMostDepth) Refuse("elements nested more than 256 deep");
  const Element element = ElementOf(SplitName(name));
  const Element parent = elements_.empty() ? Element::kOther : elements_.back();
  elements_.push_back(element);
  if (in_p_) {
    // Inside a cue: spans style its text, a br breaks its line, any other
    // element's text is not shown.
    if (element == Element::kBr) {
      BreakLine();
    } else if (element == Element::kSpan && spans_.back()) {
      Styles styles = *spans_.back();
      styles.Take(Resolved(ReadStyles(attributes)));
      spans_.emplace_back(styles);
    } else {
      spans_.emplace_back();
    }
    return;
  }
  switch (element) {
    case Element::kTt:
      if (elements_.size() == 1) ReadRoot(attributes);
      break;
    case Element::kStyle:
      if (parent == Element::kStyling) DefineStyle(attributes);
      if (parent == Element::kRegion && region_) {
        // A style inside a region styles the region.
        region_->own.Take(Resolved(ReadStyles(attributes)));
      }
      break;
    case Element::kRegion:
      if (parent == Element::kLayout) {
        region_ = ReadStyles(attributes);
        region_id_ = IdOf(attributes);
      }
      break;
    case Element::kBody:
    case Element::kDiv:
    case Element::kP:
      StartTimed(element, attributes);
      break;
    default:
      break;
  }
}

void TtmlReader::StartTimed(Element element, const char* const* attributes) {
  // The document itself is a par container from time 0, of no end.
  const OpenElement parent = timed_.empty() ? OpenElement{} : timed_.back();
  OpenElement opened;
  opened.element = element;
  opened.styles = parent.styles;
  opened.placement = parent.placement;
  std::optional<std::int64_t> begin;
  std::optional<std::int64_t> end;
  std::optional<std::int64_t> duration;
  for (const char* const* attribute = attributes; *attribute != nullptr; attribute += 2) {
    const XmlName name = SplitName(attribute[0]);
    if (!name.space.empty()) continue;
    const std::string_view value = attribute[1];
    if (name.local == "begin") {
      begin = TimeOf(name.local, value);
    } else if (name.local == "end") {
      end = TimeOf(name.local, value);
    } else if (name.local == "dur") {
      duration = TimeOf(name.local, value);
    } else if (name.local == "timeContainer") {
      opened.sequential = value == "seq";
    } else if (name.local == "region") {
      const auto found = regions_.find(value);
      opened.placement = found == regions_.end() ? Placement::kDefault : found->second;
    }
  }
  opened.styles.Take(Resolved(ReadStyles(attributes)));
  // In a seq container times count from the end of the child before; else
  // from the parent's begin.
  const std::int64_t base = parent.sequential ? parent.next_child_base : parent.begin;
  opened.begin = Later(base, begin.value_or(0));
  if (end) opened.end = Later(base, *end);
  if (duration) {
    opened.end = std::min(opened.end.value_or(INT64_MAX), Later(opened.begin, *duration));
  }
  if (parent.end) opened.end = std::min(opened.end.value_or(INT64_MAX), *parent.end);
  opened.next_child_base = opened.begin;
  timed_.push_back(opened);
  if (element == Element::kP) BeginCue(timed_.back());
}

void TtmlReader::EndTimed() {
  const OpenElement closed = timed_.back();
  timed_.pop_back();
  // What a seq container counts its next child from: this one's end, else the
  // end of its children; a p that ends nowhere lasts no time there.
  const std::int64_t end = closed.end.value_or(closed.latest_child_end.value_or(closed.begin));
  if (timed_.empty()) return;
  OpenElement& parent = timed_.back();
  parent.next_child_base = std::max(end, closed.begin);
  parent.latest_child_end = std::max(parent.latest_child_end.value_or(end), end);
}

void TtmlReader::BeginCue(const OpenElement& p) {
  in_p_ = true;
  spans_.assign(1, p.styles);
  cue_text_ = 0;
  line_has_text_ = false;
  space_pending_ = false;
  running_ = {};
  cue_->Begin(p.begin, p.end);
  cue_->SetAlignment(p.placement == Placement::kTop ? 8 : 0);
}

void TtmlReader::FinishCue() {
  in_p_ = false;
  EndSpans();
  const OpenElement& p = timed_.back();
  const bool in_seq = timed_.size() > 1 && timed_[timed_.size() - 2].sequential;
  // Shown for no time: never shown.
  if (p.end ? *p.end <= p.begin : in_seq) return;
  cue_ready_ = true;
  parser_.Pause();
}

void TtmlReader::EndElement(std::string_view) {
  const Element element = elements_.back();
  elements_.pop_back();
  if (in_p_) {
    // A br holds no span; an element inside the p (a p too) closes its own;
    // else this is the p's end.
    if (element == Element::kBr) return;
    if (spans_.size() > 1) {
      spans_.pop_back();
      return;
    }
  }
  switch (element) {
    case Element::kRegion:
      if (region_ && !region_id_.empty()) {
        if (regions_.size() >= kMostDefinitions) Refuse("more than 4096 regions");
        const Styles styles = Resolved(*region_);
        const bool top = styles.aligned_before.value_or(false) || styles.in_upper_third.value_or(false);
        regions_.insert_or_assign(region_id_, top ? Placement::kTop : Placement::kBottom);
      }
      region_.reset();
      break;
    case Element::kP:
      FinishCue();
      EndTimed();
      break;
    case Element::kBody:
    case Element::kDiv:
      EndTimed();
      break;
    default:
      break;
  }
}

void TtmlReader::Text(std::string_view text) {
  if (!in_p_ || !spans_.back()) return;
  // White space runs become one space, none at the start or end of a line.
  constexpr std::string_view kSpace = " \t\r\n";
  while (!text.empty()) {
    const std::size_t word_start = text.find_first_not_of(kSpace);
    if (word_start > 0) {
      if (line_has_text_) space_pending_ = true;
      if (word_start == std::string_view::npos) return;
      text.remove_prefix(word_start);
    }
    const std::size_t word_end = std::min(text.find_first_of(kSpace), text.size());
    AppendText(text.substr(0, word_end));
    text.remove_prefix(word_end);
  }
}

void TtmlReader::AppendText(std::string_view text) {
  if (cue_text_ + text.size() + 1 > kMostCueText) return;
  // The space between two words goes with the first.
  if (space_pending_) {
    cue_->Append(' ');
    ++cue_text_;
    space_pending_ = false;
  }
  SwitchStyles(*spans_.back());
  cue_->Append(text);
  cue_text_ += text.size();
  line_has_text_ = true;
}

void TtmlReader::BreakLine() {
  EndSpans();
  cue_->BreakLine();
  line_has_text_ = false;
  space_pending_ = false;
}

void TtmlReader::SwitchStyles(const Styles& wanted) {
  if (!with_styles_) return;
  using Kind = StyleSpan::Kind;
  const auto on_value = [](const Styles& styles, std::size_t index) -> std::optional<std::uint32_t> {
    switch (index) {
      case 0: return styles.italic.value_or(false) ? std::optional<std::uint32_t>(0) : std::nullopt;
      case 1: return styles.bold.value_or(false) ? std::optional<std::uint32_t>(0) : std::nullopt;
      case 2: return styles.underline.value_or(false) ? std::optional<std::uint32_t>(0) : std::nullopt;
      case 3: return styles.strike.value_or(false) ? std::optional<std::uint32_t>(0) : std::nullopt;
      default: return styles.colour;
    }
  };
  static constexpr Kind kKinds[] = {Kind::kItalic, Kind::kBold, Kind::kUnderline, Kind::kStrike,
                                    Kind::kColour};
  for (std::size_t index = 0; index < std::size(kKinds); ++index) {
    const std::optional<std::uint32_t> running = on_value(running_, index);
    const std::optional<std::uint32_t> next = on_value(wanted, index);
    if (running == next) continue;
    if (running) cue_->AddSpan(kKinds[index], running_since_[index], *running);
    running_since_[index] = cue_->LinePosition();
  }
  running_ = wanted;
}

void TtmlReader::EndSpans() {
  SwitchStyles({});
}

}  // namespace

int TtmlProbeScore(std::string_view start) {
  // Past a byte order mark, the XML declaration, comments and a doctype, the
  // first element is tt, of any prefix.
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  while (true) {
    const std::size_t open = start.find('<');
    if (open == std::string_view::npos) return 0;
    if (start.substr(0, open).find_first_not_of(" \t\r\n") != std::string_view::npos) return 0;
    start.remove_prefix(open);
    if (start.starts_with("<?") || start.starts_with("<!")) {
      const std::string_view close = start.starts_with("<!--") ? "-->" : ">";
      const std::size_t end = start.find(close);
      if (end == std::string_view::npos) return 0;
      start.remove_prefix(end + close.size());
      continue;
    }
    start.remove_prefix(1);
    const std::size_t name_end = std::min(start.find_first_of(" \t\r\n/>"), start.size());
    std::string_view name = start.substr(0, name_end);
    const std::size_t colon = name.find(':');
    if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
    if (name != "tt") return 0;
    // Nothing else starts with this element.
    return 95;
  }
}

std::unique_ptr<CueReader> OpenTtmlReader(TextFileReader& input, const ReaderSettings& settings) {
  return std::make_unique<TtmlReader>(input, settings);
}
