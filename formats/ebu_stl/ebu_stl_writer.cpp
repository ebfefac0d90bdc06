#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formats/ebu_stl/ebu_stl.h"
#include "formats/ebu_stl/ebu_stl_layout.h"
#include "pipeline/conversion.h"
#include "pipeline/style_markup.h"
#include "pipeline/writer_settings.h"
#include "platform/refusal.h"
#include "platform/text_encoding.h"
#include "timecode/retiming.h"

using namespace ebu_stl;

namespace {

// The rates written, STL25.01 unless 30 is asked for.
constexpr double kTimecodeRates[] = {25.0, 30.0};

// SN is two bytes; TNB has five digits.
constexpr std::size_t kMostSubtitles = 1 << 16;
constexpr std::int64_t kMostBlocks = 99'999;
// Extension blocks 00 to EF, then the last.
constexpr std::size_t kMostBlocksOfSubtitle = kMostExtensionBlock + 2;

// A cue as written, held until the code table that holds every cue's text
// is known: the text field with its text still in UTF-8, each code behind a
// NUL byte, which no text keeps.
struct HeldSubtitle {
  std::int64_t start_frame;
  std::int64_t end_frame;
  unsigned char vertical_position;
  unsigned char justification;
  std::size_t text_begin;
  std::size_t text_end;
};

// Writes teletext subtitles (level 1): every row double height and boxed,
// the GSI block in code page 850, the first code table that holds the text
// of every cue. The blocks are made once all cues are in, as the GSI counts
// them and names the table.
class EbuStlWriter {
 public:
  EbuStlWriter(const WriterSettings& settings, std::string input_name)
      : frame_rate_(settings.frame_rate),
        output_rate_(OutputRateOf(settings)),
        input_name_(std::move(input_name)) {
    holds_.fill(true);
  }

  void Add(const Cue& cue) {
    const std::int64_t number = static_cast<std::int64_t>(subtitles_.size()) + 1;
    if (subtitles_.size() == kMostSubtitles) {
      Refuse(number, "an EBU STL file holds " + Decimal(kMostSubtitles) + " subtitles at most");
    }
    HeldSubtitle subtitle{Frame(cue.start, number, "starts"), Frame(cue.end, number, "ends"), 0, 0,
                          texts_.size(), 0};
    plain_.clear();
    std::size_t rows = 0;
    for (std::size_t index = 0; index < cue.lines.size(); ++index) {
      if (cue.lines[index].empty()) continue;
      if (rows++ > 0) Codes({kLineBreak, kLineBreak});
      Codes({kDoubleHeight, kStartBox, kStartBox});
      AddRow(cue.lines[index], SpansOfLine(cue, index));
      Codes({kEndBox, kEndBox});
    }
    subtitle.text_end = texts_.size();
    KeepTablesHolding(number);
    Place(cue.alignment, std::max<std::size_t>(rows, 1), subtitle);
    subtitles_.push_back(subtitle);
  }

  // The GSI block and every TTI block, in one write.
  void WriteTo(TextFileWriter& out) {
    const std::size_t table = static_cast<std::size_t>(std::ranges::find(holds_, true) - holds_.begin());
    TextConversion encoding(kCodeTables[table].encoding, "UTF-8");
    std::string blocks;
    std::string field;
    for (std::size_t index = 0; index < subtitles_.size(); ++index) {
      const HeldSubtitle& subtitle = subtitles_[index];
      field.clear();
      Encode(std::string_view(texts_).substr(subtitle.text_begin,
                                             subtitle.text_end - subtitle.text_begin),
             encoding, field);
      AddBlocks(static_cast<std::uint16_t>(index), subtitle, field, table == kLatinTable, blocks);
      if (static_cast<std::int64_t>(blocks.size() / kTtiBytes) > kMostBlocks) {
        Refuse(static_cast<std::int64_t>(index) + 1,
               "an EBU STL file holds " + Decimal(kMostBlocks) + " TTI blocks at most");
      }
    }
    const std::string gsi = Gsi(table, blocks.size() / kTtiBytes);
    const std::string_view parts[] = {gsi, blocks};
    out.WriteBlocks(parts);
  }

 private:
  static double OutputRateOf(const WriterSettings& settings) {
    const double named =
        settings.output_frame_rate > 0 ? settings.output_frame_rate : settings.frame_rate;
    return std::ranges::find(kTimecodeRates, named) != std::end(kTimecodeRates) ? named
                                                                               : kTimecodeRates[0];
  }

  [[noreturn]] void Refuse(std::int64_t number, const std::string& reason) const {
    throw Refusal(input_name_ + ": cue " + Decimal(number) + ": " + reason);
  }

  std::int64_t Frame(CueTime time, std::int64_t number, std::string_view which) const {
    const std::int64_t frame = RetimedFrame(time, frame_rate_, output_rate_, 0);
    if (frame >= 24 * 3600 * static_cast<std::int64_t>(output_rate_)) {
      Refuse(number, std::string(which) + " 24 hours or more in, past what an EBU STL time code holds");
    }
    return frame;
  }

  void Codes(std::initializer_list<char> codes) {
    for (const char code : codes) {
      texts_ += '\0';
      texts_ += code;
    }
    after_code_ = true;
  }

  // A display line with its italics and underline as codes, each turned off
  // by the end of the row.
  void AddRow(std::string_view line, std::span<const StyleSpan> spans) {
    std::vector<std::uint32_t> stops{0, static_cast<std::uint32_t>(line.size())};
    for (const StyleSpan& span : spans) {
      stops.push_back(std::min<std::uint32_t>(span.begin, static_cast<std::uint32_t>(line.size())));
      stops.push_back(std::min<std::uint32_t>(span.end, static_cast<std::uint32_t>(line.size())));
    }
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    bool italic = false;
    bool underline = false;
    const auto styled = [&](StyleSpan::Kind kind, std::uint32_t at) {
      return std::ranges::any_of(spans, [&](const StyleSpan& span) {
        return span.kind == kind && span.begin <= at && at < span.end;
      });
    };
    for (std::size_t stop = 0; stop + 1 < stops.size(); ++stop) {
      std::uint32_t at = stops[stop];
      const bool now_italic = styled(StyleSpan::Kind::kItalic, at);
      const bool now_underline = styled(StyleSpan::Kind::kUnderline, at);
      if (now_italic != italic || now_underline != underline) {
        // A teletext code shows as a blank: it takes the place of one beside it.
        if (!texts_.empty() && texts_.back() == ' ' && !after_code_) {
          texts_.pop_back();
          plain_.pop_back();
        } else if (line[at] == ' ') {
          ++at;
        }
      }
      if (now_italic != italic) Codes({now_italic ? kItalicsOn : kItalicsOff});
      if (now_underline != underline) Codes({now_underline ? kUnderlineOn : kUnderlineOff});
      italic = now_italic;
      underline = now_underline;
      AddText(line.substr(at, stops[stop + 1] - at));
    }
    if (italic) Codes({kItalicsOff});
    if (underline) Codes({kUnderlineOff});
  }

  // Text of the row; a control character would read as a code, so it is a blank.
  void AddText(std::string_view text) {
    for (const char c : text) {
      const char kept = Byte(c) < 0x20 || c == 0x7F ? ' ' : c;
      texts_ += kept;
      plain_ += kept;
      after_code_ = false;
    }
  }

  // The tables that hold the text of every cue so far, this one's too.
  void KeepTablesHolding(std::int64_t number) {
    if (std::ranges::all_of(plain_, [](char c) { return Byte(c) < 0x80; })) return;
    bool any = false;
    for (std::size_t table = 0; table < kTableCount; ++table) {
      if (holds_[table]) holds_[table] = Holds(table, plain_);
      any = any || holds_[table];
    }
    if (any) return;
    for (std::size_t table = 0; table < kTableCount; ++table) {
      if (Holds(table, plain_)) {
        Refuse(number, "no one character code table of EBU STL holds its text and that of the "
                       "cues before it");
      }
    }
    Refuse(number, "its text has characters that no character code table of EBU STL holds "
                   "(Latin, Cyrillic, Arabic, Greek, Hebrew)");
  }

  bool Holds(std::size_t table, std::string_view text) {
    if (!encodings_[table]) {
      encodings_[table] = std::make_unique<TextConversion>(kCodeTables[table].encoding, "UTF-8");
    }
    encoded_.clear();
    // A byte that would read as a code is no character of the table.
    return encodings_[table]->Convert(text, encoded_) &&
           std::ranges::all_of(encoded_, [](char c) { return IsCharacterByte(Byte(c)); });
  }

  // The vertical position of the first of rows double-height rows, and the
  // justification, for the cue's keypad place.
  static void Place(std::uint8_t alignment, std::size_t rows, HeldSubtitle& subtitle) {
    const int height = static_cast<int>(std::min<std::size_t>(rows, kTeletextRows)) * 2;
    int first_row = kTeletextRows + 1 - height;
    if (alignment >= 7) {
      first_row = 1;
    } else if (alignment >= 4) {
      first_row = (kTeletextRows + 1 - height) / 2 + 1;
    }
    subtitle.vertical_position = static_cast<unsigned char>(std::max(first_row, 1));
    const int column = alignment == 0 ? 2 : (alignment - 1) % 3 + 1;
    subtitle.justification = static_cast<unsigned char>(column);
  }

  // The text field's bytes in the table, from its held form.
  static void Encode(std::string_view held, TextConversion& encoding, std::string& field) {
    while (!held.empty()) {
      if (held.front() == '\0') {
        field += held[1];
        held.remove_prefix(2);
        continue;
      }
      const std::size_t run = std::min(held.find('\0'), held.size());
      // Every table was tried on this text already.
      encoding.Convert(held.substr(0, run), field);
      held.remove_prefix(run);
    }
  }

  // The subtitle's blocks: its text field 112 bytes a block, no Latin
  // character split from its accent, the rest of the last unused space.
  void AddBlocks(std::uint16_t number, const HeldSubtitle& subtitle, std::string_view field,
                 bool latin, std::string& blocks) const {
    std::size_t count = 0;
    do {
      std::size_t take = std::min(field.size(), kTextFieldBytes);
      // ISO 6937 writes an accent (C1 to CF) before its letter.
      if (latin && take < field.size() && Byte(field[take - 1]) >= 0xC1 &&
          Byte(field[take - 1]) <= 0xCF) {
        --take;
      }
      const bool last = take == field.size();
      if (++count > kMostBlocksOfSubtitle) {
        Refuse(number + 1, "its text takes more than " + Decimal(kMostBlocksOfSubtitle) +
                               " TTI blocks, the most a subtitle has");
      }
      const std::size_t start = blocks.size();
      blocks.resize(start + kTtiBytes, kUnusedSpace);
      char* const block = blocks.data() + start;
      block[0] = 0;  // subtitle group 0
      block[kSubtitleNumber] = static_cast<char>(number & 0xFF);
      block[kSubtitleNumber + 1] = static_cast<char>(number >> 8);
      block[kExtensionBlockNumber] = static_cast<char>(last ? kLastBlock : count - 1);
      block[4] = 0;  // not cumulative
      PutTimeCode(subtitle.start_frame, block + kTimeCodeIn);
      PutTimeCode(subtitle.end_frame, block + kTimeCodeOut);
      block[kVerticalPosition] = static_cast<char>(subtitle.vertical_position);
      block[kJustificationCode] = static_cast<char>(subtitle.justification);
      block[kCommentFlag] = 0;
      std::copy_n(field.data(), take, block + kTextFieldOffset);
      field.remove_prefix(take);
      if (last) return;
    } while (true);
  }

  void PutTimeCode(std::int64_t frame, char* out) const {
    const auto rate = static_cast<std::int64_t>(output_rate_);
    const std::int64_t seconds = frame / rate;
    out[0] = static_cast<char>(seconds / 3600);
    out[1] = static_cast<char>(seconds / 60 % 60);
    out[2] = static_cast<char>(seconds % 60);
    out[3] = static_cast<char>(frame % rate);
  }

  // HHMMSSFF, as the GSI's time codes are written.
  std::string TimeCodeText(std::int64_t frame) const {
    const auto rate = static_cast<std::int64_t>(output_rate_);
    const std::int64_t seconds = frame / rate;
    std::string text;
    for (const std::int64_t part : {seconds / 3600, seconds / 60 % 60, seconds % 60, frame % rate}) {
      text += static_cast<char>('0' + part / 10);
      text += static_cast<char>('0' + part % 10);
    }
    return text;
  }

  std::string Gsi(std::size_t table, std::size_t block_count) const {
    std::string gsi(kGsiBytes, ' ');
    const auto put = [&gsi](GsiField field, std::string_view text) {
      gsi.replace(field.offset, field.length, text);
    };
    const auto put_number = [&put](GsiField field, std::size_t number) {
      std::string digits = Decimal(static_cast<std::int64_t>(number));
      digits.insert(0, field.length - digits.size(), '0');
      put(field, digits);
    };
    put(kCodePageNumber, "850");
    put(kDiskFormatCode, output_rate_ == 30 ? "STL30.01" : "STL25.01");
    // Level-1 teletext.
    put(kDisplayStandardCode, "1");
    put(kCharacterCodeTable, kCodeTables[table].number);
    // No language named.
    put(kLanguageCode, "00");
    put(kRevisionNumber, "00");
    put_number(kTotalTtiBlocks, block_count);
    put_number(kTotalSubtitles, subtitles_.size());
    put_number(kTotalSubtitleGroups, 1);
    put_number(kMostCharactersInRow, 40);
    put_number(kMostRows, kTeletextRows);
    // The time codes are those of the programme.
    put(kTimeCodeStatus, "1");
    put(kStartOfProgramme, "00000000");
    put(kFirstInCue, TimeCodeText(subtitles_.empty() ? 0 : subtitles_.front().start_frame));
    put(kTotalDisks, "1");
    put(kDiskSequenceNumber, "1");
    return gsi;
  }

  double frame_rate_;
  double output_rate_;
  std::string input_name_;
  std::vector<HeldSubtitle> subtitles_;
  std::string texts_;
  // The text of the cue being added, without its codes.
  std::string plain_;
  std::string encoded_;
  // The last byte of texts_ is a code, not text.
  bool after_code_ = false;
  std::array<bool, kTableCount> holds_{};
  std::array<std::unique_ptr<TextConversion>, kTableCount> encodings_;
};

void WriteEbuStl(Conversion& conversion, const WriterSettings& settings) {
  EbuStlWriter writer(settings, conversion.InputName());
  conversion.ForEachCue([&writer](TextBuffer&, const Cue& cue) { writer.Add(cue); });
  writer.WriteTo(conversion.Output());
}

}  // namespace

const Format kEbuStlFormat = {
    .name = "ebustl",
    .common_name = "EBU STL",
    .label = "EBU STL (*.stl)",
    .extension = ".stl",
    .write = WriteEbuStl,
    .timecode_rates = kTimecodeRates,
    .probe = EbuStlProbeScore,
    .shape_test = TestEbuStlInput,
    .open = OpenEbuStlReader,
    .own_encoding = true,
};
