#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The codes of CEA-608 captions as a caption channel carries them: bytes of
// seven bits (the eighth their odd parity), two to a frame.
namespace cea608 {

// The byte with its parity bit set so that it has an odd number of ones.
constexpr std::uint8_t WithParity(std::uint8_t byte) {
  return (__builtin_popcount(byte & 0x7F) % 2 == 0) ? static_cast<std::uint8_t>(byte | 0x80)
                                                      : static_cast<std::uint8_t>(byte & 0x7F);
}
constexpr bool HasOddParity(std::uint8_t byte) { return __builtin_popcount(byte) % 2 == 1; }

// The second bytes of the miscellaneous control codes (first byte 0x14 on
// channel 1).
enum MiscControl : std::uint8_t {
  kResumeCaptionLoading = 0x20,
  kBackspace = 0x21,
  kDeleteToEndOfRow = 0x24,
  kRollUp2 = 0x25,
  kRollUp3 = 0x26,
  kRollUp4 = 0x27,
  kResumeDirectCaptioning = 0x29,
  kEraseDisplayedMemory = 0x2C,
  kCarriageReturn = 0x2D,
  kEraseNonDisplayedMemory = 0x2E,
  kEndOfCaption = 0x2F,
};
inline constexpr std::uint8_t kMiscControlFirst = 0x14;
inline constexpr std::uint8_t kMidRowFirst = 0x11;
inline constexpr std::uint8_t kSpecialFirst = 0x11;
inline constexpr std::uint8_t kTabOffsetFirst = 0x17;
inline constexpr std::uint8_t kRows = 15;
inline constexpr std::uint8_t kColumns = 32;

// The seven foreground colours of the preamble and mid-row codes, in their
// order there.
enum class Colour : std::uint8_t { kWhite, kGreen, kBlue, kCyan, kRed, kYellow, kMagenta };
// As a style span's value, 0xBBGGRR.
std::uint32_t SpanValueOf(Colour colour);
// The colour nearest to a span's 0xBBGGRR value.
Colour NearestColour(std::uint32_t value);

// A preamble address code (first byte 0x10 to 0x17, second 0x40 to 0x7F):
// the row from 1 (top) to 15 and what the row starts with.
struct Preamble {
  std::uint8_t row;
  std::uint8_t column;
  Colour colour;
  bool italic;
  bool underline;
};
std::optional<Preamble> PreambleOf(std::uint8_t first, std::uint8_t second);
// The code that starts the row at column 0 in the colour (or white italics).
void PreambleCode(std::uint8_t row, Colour colour, bool italic, bool underline,
                  std::uint8_t& first, std::uint8_t& second);

// A mid-row code's second byte (0x20 to 0x2F) and back: a colour turns
// italics off, italics keep the colour.
struct MidRow {
  std::optional<Colour> colour;  // none: italics
  bool underline;
};
MidRow MidRowOf(std::uint8_t second);
std::uint8_t MidRowCode(std::optional<Colour> colour, bool underline);

// The text (UTF-8) of a character code: a standard character (0x20 to 0x7F),
// a special one (first byte 0x11, second 0x30 to 0x3F) or an extended one
// (first byte 0x12 or 0x13, second 0x20 to 0x3F).
std::string_view StandardCharacter(std::uint8_t byte);
std::string_view SpecialCharacter(std::uint8_t second);
std::string_view ExtendedCharacter(std::uint8_t first, std::uint8_t second);

// How one character of text is sent: a standard byte; or a two-byte code,
// after the standard byte that a decoder without the extended set shows
// instead (the extended code replaces it), or 0 for a special character.
struct CharacterCode {
  std::uint8_t standard = 0;
  std::uint8_t first = 0;
  std::uint8_t second = 0;
};
// The code of the character that text starts with, and its length in bytes;
// none where no set holds it.
std::optional<CharacterCode> CodeOf(std::string_view text, std::size_t& length);

}  // namespace cea608
