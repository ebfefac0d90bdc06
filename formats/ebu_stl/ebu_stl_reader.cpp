#include "formats/ebu_stl/ebu_stl.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/ebu_stl/ebu_stl_layout.h"
#include "pipeline/held_cue.h"
#include "platform/refusal.h"
#include "platform/text_encoding.h"

using namespace ebu_stl;

namespace {

constexpr std::string_view kCodePages[] = {"437", "850", "860", "863", "865"};

// The disk format codes read: Tech 3264's two, and the whole rates other
// files name the same way.
struct DiskFormat {
  std::string_view code;
  int frame_rate;
};
constexpr DiskFormat kDiskFormats[] = {
    {"STL25.01", 25}, {"STL30.01", 30}, {"STL24.01", 24}, {"STL50.01", 50}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }


// A field as messages show it: printable ASCII as it is, other bytes in hex.
std::string Shown(std::string_view bytes) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  std::string shown;
  for (const char c : bytes) {
    if (c >= ' ' && c <= '~') {
      shown += c;
    } else {
      shown += "\\x";
      shown += kHexDigits[Byte(c) >> 4];
      shown += kHexDigits[Byte(c) & 15];
    }
  }
  return shown;
}

std::string HexByte(unsigned char byte) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  return {kHexDigits[byte >> 4], kHexDigits[byte & 15]};
}


bool IsShownCharacter(unsigned char byte) { return byte != ' ' && IsCharacterByte(byte); }

std::optional<int> FrameRateOf(std::string_view disk_format) {
  for (const DiskFormat& known : kDiskFormats) {
    if (known.code == disk_format) return known.frame_rate;
  }
  return std::nullopt;
}

std::optional<std::size_t> CodeTableOf(std::string_view number) {
  for (std::size_t table = 0; table < kTableCount; ++table) {
    if (kCodeTables[table].number == number) return table;
  }
  return std::nullopt;
}
}  // namespace

int EbuStlProbeScore(std::string_view start) {
  if (start.size() < kDiskFormatCode.offset + kDiskFormatCode.length) return 0;
  const std::string_view code_page = FieldOf(start, kCodePageNumber);
  const std::string_view disk_format = FieldOf(start, kDiskFormatCode);
  const bool named_page = std::ranges::find(kCodePages, code_page) != std::end(kCodePages);
  // "STL25.01" and its kin: any rate, so that one Rivlet does not read is
  // refused by name rather than taken for text.
  const bool stl = disk_format.starts_with("STL") && IsDigit(disk_format[3]) &&
                   IsDigit(disk_format[4]) && disk_format.substr(5) == ".01";
  return named_page && stl ? 100 : 0;
}

namespace {

// Reads the GSI block, then one subtitle a record: its blocks joined, its
// text decoded by the GSI's table, its codes as style spans and its place.
class EbuStlReader final : public HeldCueReader {
 public:
  EbuStlReader(TextFileReader& input, const ReaderSettings& settings)
      : HeldCueReader(input, settings), name_(input.File().Name()) {}

 private:
  // A style that a code turns on, until its code turns it off.
  struct OpenStyle {
    StyleSpan::Kind kind;
    std::optional<std::uint32_t> from;
  };
  struct RowSpan {
    StyleSpan::Kind kind;
    std::uint32_t begin;
    std::uint32_t end;
  };

  bool ReadRecord(HeldCue& cue) override {
    if (!table_) ReadGsi();
    while (ReadBlock()) {
      const unsigned char first_number = Byte(block_[kExtensionBlockNumber]);
      if (first_number > kMostExtensionBlock && first_number != kLastBlock) continue;
      first_block_ = block_number_;
      const std::int64_t start = TimeCode(kTimeCodeIn, "in");
      const std::int64_t end = TimeCode(kTimeCodeOut, "out");
      const bool comment = Byte(block_[kCommentFlag]) == kCommentBlock;
      const int vertical_position = Byte(block_[kVerticalPosition]);
      const int justification = Byte(block_[kJustificationCode]);
      ReadExtensionBlocks(first_number);
      // Comments are not for the screen.
      if (comment) continue;
      cue.Begin(start, end);
      FillText(cue);
      cue.SetAlignment(AlignmentOf(vertical_position, justification));
      return true;
    }
    return false;
  }

  void ReadGsi() {
    std::array<char, kGsiBytes> bytes;
    const std::size_t read = Input().ReadBytes(bytes.data(), bytes.size());
    if (read < kGsiBytes) {
      throw Refusal(name_ + ": the GSI block is cut short: " + Decimal(read) + " of its " +
                    Decimal(kGsiBytes) + " bytes");
    }
    const std::string_view gsi(bytes.data(), bytes.size());
    const std::string_view code_page = FieldOf(gsi, kCodePageNumber);
    if (std::ranges::find(kCodePages, code_page) == std::end(kCodePages)) {
      throw Refusal(name_ + ": the GSI block's code page number '" + Shown(code_page) +
                    "' is none of 437, 850, 860, 863 and 865");
    }
    const std::string_view disk_format = FieldOf(gsi, kDiskFormatCode);
    const std::optional<int> frame_rate = FrameRateOf(disk_format);
    if (!frame_rate) {
      throw Refusal(name_ + ": the GSI block's disk format code '" + Shown(disk_format) +
                    "' is none of STL25.01, STL30.01, STL24.01 and STL50.01");
    }
    frame_rate_ = *frame_rate;
    const std::string_view table_number = FieldOf(gsi, kCharacterCodeTable);
    const std::optional<std::size_t> table = CodeTableOf(table_number);
    if (!table) {
      throw Refusal(name_ + ": the GSI block's character code table '" + Shown(table_number) +
                    "' is none of 00 to 04");
    }
    table_index_ = *table;
    const char display = FieldOf(gsi, kDisplayStandardCode)[0];
    teletext_ = display == '1' || display == '2';
    // Open subtitles have as many rows as the GSI says.
    const std::string_view rows = FieldOf(gsi, kMostRows);
    rows_ = kTeletextRows;
    if (!teletext_ && IsDigit(rows[0]) && IsDigit(rows[1])) {
      rows_ = std::max((rows[0] - '0') * 10 + (rows[1] - '0'), 1);
    }
    table_.emplace("UTF-8", kCodeTables[table_index_].encoding);
  }

  // Reads the next block; false where the input ends before it.
  bool ReadBlock() {
    const std::size_t read = Input().ReadBytes(block_.data(), block_.size());
    if (read == 0) return false;
    ++block_number_;
    if (read < kTtiBytes) {
      throw Refusal(BlockName() + " is cut short: " + Decimal(read) + " of its " +
                    Decimal(kTtiBytes) + " bytes");
    }
    return true;
  }

  std::string BlockName() const { return name_ + ": TTI block " + Decimal(block_number_); }
  // The blocks of the subtitle read last.
  std::string SubtitleName() const {
    if (first_block_ == block_number_) return BlockName();
    return name_ + ": TTI blocks " + Decimal(first_block_) + " to " + Decimal(block_number_);
  }

  int SubtitleNumber() const {
    return Byte(block_[kSubtitleNumber]) | Byte(block_[kSubtitleNumber + 1]) << 8;
  }

  std::string_view TextField() const { return {block_.data() + kTextFieldOffset, kTextFieldBytes}; }

  // The time code at offset in milliseconds, to the nearest.
  std::int64_t TimeCode(std::size_t offset, std::string_view which) const {
    const int hours = Byte(block_[offset]);
    const int minutes = Byte(block_[offset + 1]);
    const int seconds = Byte(block_[offset + 2]);
    const int frames = Byte(block_[offset + 3]);
    if (hours > 23 || minutes > 59 || seconds > 59 || frames >= frame_rate_) {
      const auto two = [](int value) { return (value < 10 ? "0" : "") + Decimal(value); };
      throw Refusal(BlockName() + ": the time code " + std::string(which) + " " + two(hours) + ":" +
                    two(minutes) + ":" + two(seconds) + ":" + two(frames) +
                    " is none at " + Decimal(frame_rate_) + " frames per second");
    }
    const std::int64_t count =
        ((static_cast<std::int64_t>(hours) * 60 + minutes) * 60 + seconds) * frame_rate_ + frames;
    return (count * 1000 + frame_rate_ / 2) / frame_rate_;
  }

  // Joins the text fields of the subtitle whose first block was read, up to
  // its last block (FF).
  void ReadExtensionBlocks(unsigned char number) {
    const int subtitle = SubtitleNumber();
    text_.assign(TextField());
    for (unsigned int due = 0; number != kLastBlock; ++due) {
      if (number != due) {
        throw Refusal(BlockName() + ": the extension block number is " + HexByte(number) +
                      " where " + HexByte(static_cast<unsigned char>(due)) + " or FF was due");
      }
      if (!ReadBlock()) {
        throw Refusal(name_ + ": the input ends within subtitle " + Decimal(subtitle) +
                      ", before its last TTI block (extension block number FF)");
      }
      if (SubtitleNumber() != subtitle) {
        throw Refusal(BlockName() + ": subtitle " + Decimal(SubtitleNumber()) +
                      " begins before the last block (FF) of subtitle " + Decimal(subtitle));
      }
      number = Byte(block_[kExtensionBlockNumber]);
      text_.append(TextField());
    }
  }

  // The cue's lines from the joined text fields: a row a line, the empty
  // rows left out (a double-height row takes two line breaks), the blanks at
  // each end of a row too; italics and underline as spans.
  void FillText(HeldCue& cue) {
    row_.clear();
    spans_.clear();
    styles_ = {OpenStyle{StyleSpan::Kind::kItalic, {}}, OpenStyle{StyleSpan::Kind::kUnderline, {}}};
    const std::string_view text = text_;
    std::size_t at = 0;
    while (true) {
      std::size_t codes = at;
      while (codes < text.size() && IsCharacterByte(Byte(text[codes]))) ++codes;
      Decode(text.substr(at, codes - at));
      std::size_t codes_end = codes;
      while (codes_end < text.size() && !IsCharacterByte(Byte(text[codes_end])) &&
             text[codes_end] != kLineBreak) {
        ++codes_end;
      }
      // A teletext code shows as a blank: the codes between two characters
      // are one, outside the styles they end and start.
      const bool blank = teletext_ && codes > 0 && codes < codes_end && codes_end < text.size() &&
                         IsShownCharacter(Byte(text[codes - 1])) &&
                         IsShownCharacter(Byte(text[codes_end]));
      const auto before = static_cast<std::uint32_t>(row_.size());
      const std::uint32_t after = before + (blank ? 1 : 0);
      for (std::size_t code = codes; code < codes_end; ++code) {
        switch (text[code]) {
          case kItalicsOn: Open(styles_[0], after); break;
          case kItalicsOff: Close(styles_[0], before); break;
          case kUnderlineOn: Open(styles_[1], after); break;
          case kUnderlineOff: Close(styles_[1], before); break;
          // Colours, boxes, sizes and unused space are no text.
          default: break;
        }
      }
      if (blank) row_ += ' ';
      if (codes_end == text.size()) break;
      if (text[codes_end] == kLineBreak) {
        EndRow(cue);
        ++codes_end;
      }
      at = codes_end;
    }
    EndRow(cue);
  }

  void Decode(std::string_view characters) {
    if (characters.empty()) return;
    if (!table_->Convert(characters, row_)) {
      throw Refusal(SubtitleName() + ": the text has bytes that are no characters of the " +
                    std::string(kCodeTables[table_index_].name) + " code table (" +
                    Shown(characters) + ")");
    }
  }

  void Open(OpenStyle& style, std::uint32_t at) {
    if (!style.from) style.from = at;
  }
  void Close(OpenStyle& style, std::uint32_t at) {
    if (!style.from) return;
    if (*style.from < at) spans_.push_back({style.kind, *style.from, at});
    style.from.reset();
  }

  void EndRow(HeldCue& cue) {
    // Teletext starts every row plain; open subtitles carry a style on.
    for (OpenStyle& style : styles_) {
      const bool was_open = style.from.has_value();
      Close(style, static_cast<std::uint32_t>(row_.size()));
      if (was_open && !teletext_) style.from = 0;
    }
    const std::string_view row = row_;
    const std::size_t lead = std::min(row.find_first_not_of(' '), row.size());
    const std::size_t last = row.find_last_not_of(' ');
    if (last != std::string_view::npos) {
      const std::string_view shown = row.substr(lead, last + 1 - lead);
      const auto within = [&](std::uint32_t position) {
        return static_cast<std::uint32_t>(
            std::clamp<std::size_t>(position, lead, last + 1) - lead);
      };
      // Each span is given once the line reaches its end.
      std::ranges::sort(spans_, {}, &RowSpan::end);
      cue.AddLine({});
      std::uint32_t appended = 0;
      for (const RowSpan& span : spans_) {
        const std::uint32_t begin = within(span.begin);
        const std::uint32_t end = within(span.end);
        if (begin >= end) continue;
        cue.Append(shown.substr(appended, end - appended));
        appended = end;
        cue.AddSpan(span.kind, begin);
      }
      cue.Append(shown.substr(appended));
    }
    row_.clear();
    spans_.clear();
  }

  // The keypad place of the subtitle: the top where its first row is in the
  // upper half of the rows, on the side its justification code says.
  std::uint8_t AlignmentOf(int vertical_position, int justification) const {
    const int column = justification == 1 ? 0 : justification == 3 ? 2 : 1;
    if (vertical_position <= rows_ / 2) return static_cast<std::uint8_t>(7 + column);
    // At the bottom in the centre, where every target puts a cue unless told.
    return column == 1 ? 0 : static_cast<std::uint8_t>(1 + column);
  }

  std::string name_;
  std::optional<TextConversion> table_;
  std::size_t table_index_ = kLatinTable;
  int frame_rate_ = 25;
  bool teletext_ = false;
  int rows_ = kTeletextRows;
  std::array<char, kTtiBytes> block_{};
  std::int64_t block_number_ = 0;
  std::int64_t first_block_ = 0;
  std::string text_;
  std::string row_;
  std::vector<RowSpan> spans_;
  std::array<OpenStyle, 2> styles_{};
};

}  // namespace

std::unique_ptr<CueReader> OpenEbuStlReader(TextFileReader& input, const ReaderSettings& settings) {
  return std::make_unique<EbuStlReader>(input, settings);
}

void TestEbuStlInput(const InputFile& input, const MicroDvdRules&) {
  TextFileReader bytes(input);
  EbuStlReader reader(bytes, {});
  while (reader.Next() != nullptr) {
  }
}
