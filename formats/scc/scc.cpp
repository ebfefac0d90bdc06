#include "formats/scc/scc.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formats/scc/cea608.h"
#include "formats/scc/scc_reader.h"
#include "formats/scc/scc_timecode.h"
#include "pipeline/conversion.h"
#include "pipeline/record_text.h"
#include "pipeline/writer_settings.h"
#include "platform/diagnostics.h"
#include "platform/refusal.h"
#include "timecode/milliseconds.h"

using cea608::Colour;

namespace {

int SccProbeScore(std::string_view start) {
  record_text::ProbeLines lines(start);
  const std::optional<std::string_view> first = lines.Next();
  return first && record_text::TrimmedBlanks(*first) == kSccHeader ? 100 : 0;
}

// The frame of 99:59:59;29, as far as two digits of hours go.
constexpr std::int64_t kLastFrame = 100 * 107892 - 1;
// Frames that a control code sent twice takes.
constexpr std::int64_t kCommandFrames = 2;

struct Style {
  Colour colour = Colour::kWhite;
  bool italic = false;
  bool underline = false;
  bool operator==(const Style&) const = default;
};

// One character of a cue line as it is sent, with its style.
struct Glyph {
  cea608::CharacterCode code;
  Style style;
  bool IsSpace() const { return code.first == 0 && code.standard == ' '; }
};

Style StyleAt(std::span<const StyleSpan> spans, std::uint32_t position) {
  Style style;
  for (const StyleSpan& span : spans) {
    if (position < span.begin || position >= span.end) continue;
    switch (span.kind) {
      case StyleSpan::Kind::kItalic: style.italic = true; break;
      case StyleSpan::Kind::kUnderline: style.underline = true; break;
      case StyleSpan::Kind::kColour: style.colour = cea608::NearestColour(span.value); break;
      default: break;
    }
  }
  if (style.italic) style.colour = Colour::kWhite;
  return style;
}

// The mid-row codes that turn style before into style after. Italics are
// written white: decoders differ on whether the italics code keeps the
// colour before it, so it is sent only after white.
std::size_t MidRowCodes(const Style& before, const Style& after, std::uint8_t codes[2]) {
  std::size_t count = 0;
  if (!after.italic || before.colour != Colour::kWhite) {
    codes[count++] = cea608::MidRowCode(after.colour, after.underline);
  }
  if (after.italic) codes[count++] = cea608::MidRowCode(std::nullopt, after.underline);
  return count;
}

// The pop-on captions of one conversion: each is loaded into the hidden
// memory (RCL, ENM, a preamble code for each row, its characters), shown by
// an end of caption at its start and erased at its end. A load takes a frame
// a byte pair, so it goes in before the start, after the cue before is shown
// and around its erase, and a cue whose load does not fit starts late.
class PopOnWriter {
 public:
  PopOnWriter(TextBuffer& out, Diagnostics* diagnostics) : out_(out), diagnostics_(diagnostics) {}

  void Add(const Cue& cue, std::int64_t number, std::int64_t start, std::int64_t end) {
    if (!Load(cue, number)) return;
    const std::int64_t load_frames = static_cast<std::int64_t>(words_.size());
    const std::int64_t wanted_start = FrameNearest(start);
    // The hidden memory holds the cue before until it is shown.
    const std::int64_t earliest = previous_ ? previous_->shown + kCommandFrames : 0;
    // The cue before is erased where it ends before this one shows; else this
    // one's end of caption takes it off the screen.
    std::optional<std::int64_t> erase;
    if (previous_ && previous_->end + kCommandFrames <= wanted_start) erase = previous_->end;
    // The load takes the frames right before the start, but for the erase's.
    std::int64_t load_at = wanted_start - load_frames;
    if (erase && *erase + kCommandFrames > load_at) load_at -= kCommandFrames;
    std::int64_t shown = wanted_start;
    bool late = load_at < earliest;
    if (late) {
      load_at = earliest;
      shown = load_at + load_frames + (erase ? kCommandFrames : 0);
    }
    std::size_t before_erase =
        erase ? static_cast<std::size_t>(std::clamp<std::int64_t>(*erase - load_at, 0, load_frames))
              : words_.size();
    // A code sent twice stays together: the erase between its copies would
    // make the second a code of its own.
    if (SplitsDoubledCode(before_erase)) {
      if (load_at > earliest) {
        --load_at;
        ++before_erase;
      } else {
        --before_erase;
        ++shown;
        late = true;
      }
    }
    const std::span<const std::array<std::uint8_t, 2>> words(words_);
    if (before_erase > 0) WriteLine(load_at, words.first(before_erase));
    if (erase) WriteCommand(*erase, cea608::kEraseDisplayedMemory);
    if (before_erase < words.size()) {
      WriteLine(before_erase == 0 ? load_at : *erase + kCommandFrames, words.subspan(before_erase));
    }
    WriteCommand(shown, cea608::kEndOfCaption);
    if (late && diagnostics_ != nullptr) {
      diagnostics_->Warn("cue " + std::to_string(number) + ": starts late, at " +
                         std::string(DropFrameTimecode(shown).View()) + " rather than " +
                         std::string(DropFrameTimecode(wanted_start).View()) + ": " +
                         (previous_ ? "the cue before" : "time 0") +
                         " leaves too little room to load it");
    }
    previous_ = Shown{shown, std::max(FrameNearest(end), shown + kCommandFrames)};
    if (previous_->end > kLastFrame) {
      throw Refusal("cue " + std::to_string(number) + ": ends after " +
                    std::string(DropFrameTimecode(kLastFrame).View()) + ", the last SCC timecode");
    }
  }

  void Finish() {
    if (previous_) WriteCommand(previous_->end, cea608::kEraseDisplayedMemory);
    out_.Line();
  }

 private:
  struct Shown {
    std::int64_t shown;
    std::int64_t end;
  };

  // Whether the words before index end in the first copy of a code sent twice.
  bool SplitsDoubledCode(std::size_t index) const {
    if (index == 0 || index >= words_.size()) return false;
    std::size_t copies = 0;
    while (index > copies && (words_[index - copies - 1][0] & 0x70) == 0x10 &&
           words_[index - copies - 1] == words_[index]) {
      ++copies;
    }
    return copies % 2 == 1;
  }

  // Makes the cue's load in words_; false for a cue with no text.
  bool Load(const Cue& cue, std::int64_t number) {
    rows_.clear();
    glyphs_.clear();
    for (std::size_t line = 0; line < cue.lines.size(); ++line) {
      const std::span<const StyleSpan> spans =
          line < cue.styles.size() ? cue.styles[line] : std::span<const StyleSpan>{};
      GlyphsOf(cue.lines[line], spans, number);
      BreakIntoRows();
    }
    if (rows_.empty()) return false;
    if (rows_.size() > kSccFormat.most_rows) {
      throw Refusal("cue " + std::to_string(number) + ": needs " + std::to_string(rows_.size()) +
                    " rows of at most 32 columns; a caption holds " +
                    std::to_string(kSccFormat.most_rows));
    }
    words_.clear();
    PushCommand(cea608::kMiscControlFirst, cea608::kResumeCaptionLoading);
    PushCommand(cea608::kMiscControlFirst, cea608::kEraseNonDisplayedMemory);
    const bool top = cue.alignment >= 7 && cue.alignment <= 9;
    const std::size_t first_row = top ? 1 : cea608::kRows - rows_.size() + 1;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
      const auto [begin, end] = rows_[row];
      WriteRow(static_cast<std::uint8_t>(first_row + row),
               std::span<const Glyph>(glyphs_).subspan(begin, end - begin));
    }
    return true;
  }

  // Appends the glyphs of a line to glyphs_.
  void GlyphsOf(std::string_view line, std::span<const StyleSpan> spans, std::int64_t number) {
    line_start_ = glyphs_.size();
    std::size_t position = 0;
    while (position < line.size()) {
      std::size_t length = 0;
      const std::optional<cea608::CharacterCode> code = cea608::CodeOf(line.substr(position), length);
      if (!code) {
        throw Refusal("cue " + std::to_string(number) + ": the character '" +
                      std::string(line.substr(position, length)) +
                      "' is in none of the CEA-608 character sets");
      }
      glyphs_.push_back({*code, StyleAt(spans, static_cast<std::uint32_t>(position))});
      position += length;
    }
    // A mid-row code shows as a space: the style changes at spaces only, each
    // word in the style of its first character, so that the text stays as it is.
    for (std::size_t index = line_start_ + 1; index < glyphs_.size(); ++index) {
      if (!glyphs_[index].IsSpace() && !glyphs_[index - 1].IsSpace()) {
        glyphs_[index].style = glyphs_[index - 1].style;
      }
    }
  }

  // Breaks the line's glyphs into rows of at most 32 columns, at spaces
  // where a word fits, and adds them to rows_.
  void BreakIntoRows() {
    std::size_t start = line_start_;
    while (true) {
      while (start < glyphs_.size() && glyphs_[start].IsSpace()) ++start;
      if (start == glyphs_.size()) return;
      std::size_t columns = 0;
      std::size_t spaces = 0;
      std::size_t fits = start;
      std::size_t word_end = 0;
      std::size_t next = start;
      for (; next < glyphs_.size(); ++next) {
        const Glyph& glyph = glyphs_[next];
        if (glyph.IsSpace()) {
          if (spaces == 0) word_end = next;
          ++spaces;
          continue;
        }
        std::size_t extra = 0;
        if (next != start && glyph.style != glyphs_[fits - 1].style) {
          // The first code takes the place of the space before the word.
          std::uint8_t codes[2];
          extra = MidRowCodes(glyphs_[fits - 1].style, glyph.style, codes) - 1;
        }
        if (columns + spaces + 1 + extra > cea608::kColumns) break;
        columns += spaces + 1 + extra;
        spaces = 0;
        fits = next + 1;
      }
      const std::size_t end = next == glyphs_.size() || word_end <= start ? fits : word_end;
      rows_.emplace_back(start, end);
      start = end;
    }
  }

  void WriteRow(std::uint8_t row, std::span<const Glyph> glyphs) {
    std::size_t end = glyphs.size();
    while (glyphs[end - 1].IsSpace()) --end;
    const Style first = glyphs.front().style;
    std::uint8_t code_first = 0;
    std::uint8_t code_second = 0;
    // The preamble code starts the row in its first character's style.
    cea608::PreambleCode(row, first.colour, first.italic, first.underline, code_first, code_second);
    PushCommand(code_first, code_second);
    Style style = first;
    std::size_t spaces = 0;
    for (std::size_t index = 0; index < end; ++index) {
      const Glyph& glyph = glyphs[index];
      if (glyph.IsSpace()) {
        ++spaces;
        continue;
      }
      if (glyph.style != style) {
        std::uint8_t codes[2];
        const std::size_t count = MidRowCodes(style, glyph.style, codes);
        // The first code takes the place of the space before the word.
        for (; spaces > 1; --spaces) PushStandard(' ');
        spaces = 0;
        for (std::size_t code = 0; code < count; ++code) PushCommand(cea608::kMidRowFirst, codes[code]);
        style = glyph.style;
      }
      for (; spaces > 0; --spaces) PushStandard(' ');
      PushCharacter(glyph.code);
    }
    FlushStandard();
  }

  void PushCharacter(const cea608::CharacterCode& code) {
    if (code.standard != 0) PushStandard(code.standard);
    if (code.first != 0) PushCommand(code.first, code.second);
  }

  void PushStandard(std::uint8_t byte) {
    if (pending_standard_ == 0) {
      pending_standard_ = byte;
      return;
    }
    words_.push_back({pending_standard_, byte});
    pending_standard_ = 0;
  }

  void FlushStandard() {
    if (pending_standard_ == 0) return;
    words_.push_back({pending_standard_, 0});
    pending_standard_ = 0;
  }

  // Control codes, and the special and extended characters, go twice, so
  // that one lost on the way costs nothing.
  void PushCommand(std::uint8_t first, std::uint8_t second) {
    FlushStandard();
    words_.push_back({first, second});
    words_.push_back({first, second});
  }

  void WriteCommand(std::int64_t frame, std::uint8_t command) {
    const std::array<std::uint8_t, 2> word = {cea608::kMiscControlFirst, command};
    const std::array<std::array<std::uint8_t, 2>, 2> words = {word, word};
    WriteLine(frame, words);
  }

  void WriteLine(std::int64_t frame, std::span<const std::array<std::uint8_t, 2>> words) {
    static constexpr char kHex[] = "0123456789abcdef";
    line_.clear();
    for (const std::array<std::uint8_t, 2>& word : words) {
      if (!line_.empty()) line_.push_back(' ');
      for (const std::uint8_t byte : word) {
        const std::uint8_t sent = cea608::WithParity(byte);
        line_.push_back(kHex[sent >> 4]);
        line_.push_back(kHex[sent & 0x0F]);
      }
    }
    out_.Line();
    out_.Line(DropFrameTimecode(frame).View(), '\t', line_);
  }

  TextBuffer& out_;
  Diagnostics* diagnostics_;
  std::optional<Shown> previous_;
  // The glyphs of the cue's lines, and of the line being read from line_start_.
  std::vector<Glyph> glyphs_;
  std::size_t line_start_ = 0;
  // Each row as the glyphs [first, second) of glyphs_.
  std::vector<std::pair<std::size_t, std::size_t>> rows_;
  std::vector<std::array<std::uint8_t, 2>> words_;
  std::uint8_t pending_standard_ = 0;
  std::string line_;
};

void WriteScc(Conversion& conversion, const WriterSettings& settings) {
  const StyledMilliseconds milliseconds(settings.frame_rate, settings.TimeRetiming());
  conversion.Output().Line(kSccHeader);
  PopOnWriter writer(conversion.Output(), settings.diagnostics);
  conversion.ForEachNumberedCue([&](TextBuffer&, const Cue& cue, std::int64_t number) {
    writer.Add(cue, number, milliseconds(cue.start), milliseconds(cue.end));
  });
  writer.Finish();
}

}  // namespace

const Format kSccFormat = {
    .name = "scc",
    .common_name = "Scenarist SCC",
    .label = "Scenarist SCC (*.SCC)",
    .extension = ".scc",
    .write = WriteScc,
    .most_rows = 4,
    .probe = SccProbeScore,
    .open = OpenSccReader,
    .own_encoding = true,
};
