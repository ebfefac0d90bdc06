#include "formats/scc/cea608.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace cea608 {
namespace {

// The standard characters are ASCII but for these places. The apostrophe
// (0x27) stays the ASCII one that texts type, though the set draws it curly.
constexpr std::string_view kAscii =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
struct StandardException {
  std::uint8_t byte;
  std::string_view text;
};
constexpr StandardException kStandardExceptions[] = {
    {0x2A, "á"}, {0x5C, "é"}, {0x5E, "í"}, {0x5F, "ó"}, {0x60, "ú"},
    {0x7B, "ç"}, {0x7C, "÷"}, {0x7D, "Ñ"}, {0x7E, "ñ"}, {0x7F, "█"},
};

// 0x30 to 0x3F after 0x11; 0x39 is the transparent space.
constexpr std::array<std::string_view, 16> kSpecial = {
    "®", "°", "½", "¿", "™", "¢", "£", "♪", "à", "\u00A0", "è", "â", "ê", "î", "ô", "û"};

// 0x20 to 0x3F after 0x12 (Spanish, miscellaneous, French) and after 0x13
// (Portuguese, German, Danish), with the standard character sent before each.
constexpr std::array<std::string_view, 32> kExtended12 = {
    "Á", "É", "Ó", "Ú", "Ü", "ü", "‘", "¡", "*", "'", "—", "©", "℠", "•", "“", "”",
    "À", "Â", "Ç", "È", "Ê", "Ë", "ë", "Î", "Ï", "ï", "Ô", "Ù", "ù", "Û", "«", "»"};
constexpr std::string_view kFallback12 = "AEOUUu'!.'-cs.\"\"AACEEEeIIiOUuU\"\"";
constexpr std::array<std::string_view, 32> kExtended13 = {
    "Ã", "ã", "Í", "Ì", "ì", "Ò", "ò", "Õ", "õ", "{", "}", "\\", "^", "_", "|", "~",
    "Ä", "ä", "Ö", "ö", "ß", "¥", "¤", "¦", "Å", "å", "Ø", "ø", "┌", "┐", "└", "┘"};
constexpr std::string_view kFallback13 = "AaIIiOoOo()/'-!-AaOosYo!AaOo++++";

// The rows of the preamble codes by the first byte's low three bits, without
// and with 0x20 in the second byte; 0: no row.
constexpr std::uint8_t kPreambleRows[8][2] = {{11, 0}, {1, 2},  {3, 4},  {12, 13},
                                              {14, 15}, {5, 6}, {7, 8}, {9, 10}};

constexpr std::uint32_t kColourValues[] = {0xFFFFFF, 0x00FF00, 0xFF0000, 0xFFFF00,
                                           0x0000FF, 0x00FFFF, 0xFF00FF};

bool IsStandardException(std::uint8_t byte) {
  for (const StandardException& exception : kStandardExceptions) {
    if (exception.byte == byte) return true;
  }
  return false;
}

std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

std::optional<CharacterCode> ExtendedCodeOf(std::string_view character) {
  for (std::size_t index = 0; index < kExtended12.size(); ++index) {
    if (kExtended12[index] == character) {
      return CharacterCode{static_cast<std::uint8_t>(kFallback12[index]), 0x12,
                           static_cast<std::uint8_t>(0x20 + index)};
    }
    if (kExtended13[index] == character) {
      return CharacterCode{static_cast<std::uint8_t>(kFallback13[index]), 0x13,
                           static_cast<std::uint8_t>(0x20 + index)};
    }
  }
  return std::nullopt;
}

}  // namespace

std::uint32_t SpanValueOf(Colour colour) { return kColourValues[static_cast<std::size_t>(colour)]; }

Colour NearestColour(std::uint32_t value) {
  const auto distance = [value](std::uint32_t other) {
    std::int64_t sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const std::int64_t difference =
          static_cast<std::int64_t>((value >> shift) & 0xFF) - ((other >> shift) & 0xFF);
      sum += difference * difference;
    }
    return sum;
  };
  std::size_t nearest = 0;
  for (std::size_t index = 1; index < std::size(kColourValues); ++index) {
    if (distance(kColourValues[index]) < distance(kColourValues[nearest])) nearest = index;
  }
  return static_cast<Colour>(nearest);
}

std::optional<Preamble> PreambleOf(std::uint8_t first, std::uint8_t second) {
  const std::uint8_t row = kPreambleRows[first & 0x07][(second & 0x20) != 0 ? 1 : 0];
  if (row == 0) return std::nullopt;
  const std::uint8_t low = second & 0x1F;
  const std::uint8_t attribute = low >> 1;
  Preamble preamble{row, 0, Colour::kWhite, false, (low & 1) != 0};
  if (attribute < 7) {
    preamble.colour = static_cast<Colour>(attribute);
  } else if (attribute == 7) {
    preamble.italic = true;
  } else {
    preamble.column = static_cast<std::uint8_t>((attribute - 8) * 4);
  }
  return preamble;
}

void PreambleCode(std::uint8_t row, Colour colour, bool italic, bool underline,
                  std::uint8_t& first, std::uint8_t& second) {
  for (std::uint8_t low = 0; low < 8; ++low) {
    for (std::uint8_t half = 0; half < 2; ++half) {
      if (kPreambleRows[low][half] != row) continue;
      first = static_cast<std::uint8_t>(0x10 | low);
      const std::uint8_t attribute = italic ? 7 : static_cast<std::uint8_t>(colour);
      second = static_cast<std::uint8_t>(0x40 | (half << 5) | (attribute << 1) | (underline ? 1 : 0));
      return;
    }
  }
}

MidRow MidRowOf(std::uint8_t second) {
  const std::uint8_t attribute = (second & 0x0F) >> 1;
  MidRow mid_row{std::nullopt, (second & 1) != 0};
  if (attribute < 7) mid_row.colour = static_cast<Colour>(attribute);
  return mid_row;
}

std::uint8_t MidRowCode(std::optional<Colour> colour, bool underline) {
  const std::uint8_t attribute = colour ? static_cast<std::uint8_t>(*colour) : 7;
  return static_cast<std::uint8_t>(0x20 | (attribute << 1) | (underline ? 1 : 0));
}

std::string_view StandardCharacter(std::uint8_t byte) {
  for (const StandardException& exception : kStandardExceptions) {
    if (exception.byte == byte) return exception.text;
  }
  return kAscii.substr(byte - 0x20, 1);
}

std::string_view SpecialCharacter(std::uint8_t second) { return kSpecial[second & 0x0F]; }

std::string_view ExtendedCharacter(std::uint8_t first, std::uint8_t second) {
  return (first & 0x01) == 0 ? kExtended12[second & 0x1F] : kExtended13[second & 0x1F];
}

std::optional<CharacterCode> CodeOf(std::string_view text, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text.front());
  if (lead >= 0x20 && lead < 0x7F) {
    length = 1;
    if (!IsStandardException(lead)) return CharacterCode{lead};
    return ExtendedCodeOf(text.substr(0, 1));
  }
  length = std::min(Utf8Length(lead), text.size());
  const std::string_view character = text.substr(0, length);
  if (lead < 0x80) return std::nullopt;
  for (const StandardException& exception : kStandardExceptions) {
    if (exception.text == character) return CharacterCode{exception.byte};
  }
  // The set's apostrophe is drawn as this one.
  if (character == "’") return CharacterCode{0x27};
  for (std::size_t index = 0; index < kSpecial.size(); ++index) {
    if (kSpecial[index] == character) {
      return CharacterCode{0, kSpecialFirst, static_cast<std::uint8_t>(0x30 + index)};
    }
  }
  return ExtendedCodeOf(character);
}

}  // namespace cea608
