#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// EBU STL as EBU Tech 3264 lays it out: the GSI block's fields, the TTI
// block's bytes, the codes of the text field and the character code tables.
namespace ebu_stl {

inline constexpr std::size_t kGsiBytes = 1024;
inline constexpr std::size_t kTtiBytes = 128;
inline constexpr std::size_t kTextFieldOffset = 16;
inline constexpr std::size_t kTextFieldBytes = kTtiBytes - kTextFieldOffset;

// A field of the GSI block, as Tech 3264 places it.
struct GsiField {
  std::size_t offset;
  std::size_t length;
};
inline constexpr GsiField kCodePageNumber{0, 3};
inline constexpr GsiField kDiskFormatCode{3, 8};
inline constexpr GsiField kDisplayStandardCode{11, 1};
inline constexpr GsiField kCharacterCodeTable{12, 2};
inline constexpr GsiField kLanguageCode{14, 2};
inline constexpr GsiField kRevisionNumber{236, 2};
inline constexpr GsiField kTotalTtiBlocks{238, 5};
inline constexpr GsiField kTotalSubtitles{243, 5};
inline constexpr GsiField kTotalSubtitleGroups{248, 3};
inline constexpr GsiField kMostCharactersInRow{251, 2};
inline constexpr GsiField kMostRows{253, 2};
inline constexpr GsiField kTimeCodeStatus{255, 1};
inline constexpr GsiField kStartOfProgramme{256, 8};
inline constexpr GsiField kFirstInCue{264, 8};
inline constexpr GsiField kTotalDisks{272, 1};
inline constexpr GsiField kDiskSequenceNumber{273, 1};

inline std::string_view FieldOf(std::string_view gsi, GsiField field) {
  return gsi.substr(field.offset, field.length);
}

// The bytes of a TTI block; the subtitle number is two bytes, low first.
inline constexpr std::size_t kSubtitleNumber = 1;
inline constexpr std::size_t kExtensionBlockNumber = 3;
inline constexpr std::size_t kTimeCodeIn = 5;
inline constexpr std::size_t kTimeCodeOut = 9;
inline constexpr std::size_t kVerticalPosition = 13;
inline constexpr std::size_t kJustificationCode = 14;
inline constexpr std::size_t kCommentFlag = 15;

// Extension block numbers: 00 to EF for the blocks before a subtitle's last,
// FF for its last; the others are user data and reserved blocks.
inline constexpr unsigned char kLastBlock = 0xFF;
inline constexpr unsigned char kMostExtensionBlock = 0xEF;
inline constexpr unsigned char kCommentBlock = 0x01;

// The codes of the text field that Rivlet reads and writes.
inline constexpr char kEndBox = 0x0A;
inline constexpr char kStartBox = 0x0B;
inline constexpr char kDoubleHeight = 0x0D;
inline constexpr char kItalicsOn = static_cast<char>(0x80);
inline constexpr char kItalicsOff = static_cast<char>(0x81);
inline constexpr char kUnderlineOn = static_cast<char>(0x82);
inline constexpr char kUnderlineOff = static_cast<char>(0x83);
inline constexpr char kLineBreak = static_cast<char>(0x8A);
inline constexpr char kUnusedSpace = static_cast<char>(0x8F);


// The character code tables of the text, in the order a writer tries them.
struct CodeTable {
  std::string_view number;
  std::string_view encoding;
  std::string_view name;
};
inline constexpr CodeTable kCodeTables[] = {
    {"00", "ISO_6937", "Latin"},
    {"01", "ISO-8859-5", "Latin/Cyrillic"},
    {"02", "ISO-8859-6", "Latin/Arabic"},
    {"03", "ISO-8859-7", "Latin/Greek"},
    {"04", "ISO-8859-8", "Latin/Hebrew"},
};
inline constexpr std::size_t kTableCount = std::size(kCodeTables);
inline constexpr std::size_t kLatinTable = 0;



// Teletext pages have 23 rows for subtitles.
inline constexpr int kTeletextRows = 23;
inline unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

// A byte of the text field that is a character of the code table; the others
// are codes. DEL is no character of either kind of table.
inline bool IsCharacterByte(unsigned char byte) {
  return (byte >= 0x20 && byte < 0x7F) || byte >= 0xA0;
}

inline std::string Decimal(std::int64_t number) {
  char digits[24];
  return {digits, std::to_chars(digits, digits + sizeof digits, number).ptr};
}

}  // namespace ebu_stl
