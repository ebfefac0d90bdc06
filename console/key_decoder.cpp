/*
 * Turns input bytes into PC keys with a state machine that takes one byte at a time. Feed moves
 * the state on and gathers the middle of an escape sequence in sequence_; the final byte goes to a
 * Finish method, which looks up the key and its modifiers in the scan code tables. Results queue
 * up in keys_ until TakeKey hands them out. When input pauses, the reader has to call EndOfBurst,
 * or a lone ESC stays held until another byte comes.
 */
#include "console/key_decoder.h"

#include <array>
#include <optional>
#include <string_view>

namespace {

constexpr unsigned char kEscape = 27;
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;

// The scan codes one key gives alone and with Shift, Ctrl or Alt; 0 where the
// PC has no code of its own for that combination and the plain code serves.
struct ScanCodes {
  unsigned char plain;
  unsigned char shift;
  unsigned char ctrl;
  unsigned char alt;
};

constexpr ScanCodes kUp{72, 0, 141, 152};
constexpr ScanCodes kDown{80, 0, 145, 160};
constexpr ScanCodes kRight{77, 0, 116, 157};
constexpr ScanCodes kLeft{75, 0, 115, 155};
constexpr ScanCodes kHome{71, 0, 119, 151};
constexpr ScanCodes kEnd{79, 0, 117, 159};
constexpr ScanCodes kPageUp{73, 0, 132, 153};
constexpr ScanCodes kPageDown{81, 0, 118, 161};
constexpr ScanCodes kInsert{82, 0, 146, 162};
constexpr ScanCodes kDelete{83, 0, 147, 163};
// The sequence itself already means Shift, so the code stands under plain, and the zeros make any
// modifier fall back to it.
constexpr ScanCodes kShiftTab{15, 0, 0, 0};

// F1 to F10 have consecutive codes in each column; F11 and F12 do not follow on from them. F8 has
// offset 7: 66 alone, 91 with Shift, 101 with Ctrl, 111 with Alt. The number must be 1 to 12.
constexpr ScanCodes FunctionKey(int number) {
  if (number == 11) return {133, 135, 137, 139};
  if (number == 12) return {134, 136, 138, 140};
  const auto offset = static_cast<unsigned char>(number - 1);
  return {static_cast<unsigned char>(59 + offset), static_cast<unsigned char>(84 + offset),
          static_cast<unsigned char>(94 + offset), static_cast<unsigned char>(104 + offset)};
}

// The xterm modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// Parameter 5 leaves bit 4, Ctrl; 10 leaves 8 + 1, Meta and Shift, and Meta counts as Alt. An
// empty field parses as 0 and means no modifier, as 1 does.
Modifiers ModifiersFromParameter(int parameter) {
  if (parameter < 2) return {};
  const int bits = parameter - 1;
  return {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

// One modifier decides, Ctrl before Alt before Shift: Ctrl+Shift+Up gives 141. Shift+Up finds 0
// and falls back to 72.
unsigned char ScanCodeFor(const ScanCodes& codes, Modifiers modifiers) {
  unsigned char code = 0;
  if (modifiers.ctrl) {
    code = codes.ctrl;
  } else if (modifiers.alt) {
    code = codes.alt;
  } else if (modifiers.shift) {
    code = codes.shift;
  }
  return code != 0 ? code : codes.plain;
}

// The numeric parameters of a sequence: "" gives none, "3;5" gives 3 and 5.
// Anything but digits and ";" (private markers, intermediates) fails.
struct Parameters {
  std::array<int, 2> values{0, 0};
  std::size_t count = 0;

  int Modifier() const { return count >= 2 ? values[1] : 1; }
};

// In "3;5" the ";" stores 3 and the end of the text stores 5, so count is 2. An empty field is 0,
// and fields after the second are counted but not stored.
std::optional<Parameters> ParseParameters(std::string_view text) {
  Parameters parameters;
  if (text.empty()) return parameters;
  int value = 0;
  std::size_t index = 0;
  for (const char c : text) {
    if (c == ';') {
      if (index < parameters.values.size()) parameters.values[index] = value;
      ++index;
      value = 0;
    } else if (c >= '0' && c <= '9') {
      // The limit keeps a long run of digits from overflowing: value reaches 99999 at most.
      if (value < 10000) value = value * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  if (index < parameters.values.size()) parameters.values[index] = value;
  parameters.count = index + 1;
  return parameters;
}

// The key named by the number of an ESC [ n ~ sequence.
std::optional<ScanCodes> TildeKey(int number) {
  // The numbering skips 16 and 22, so the offset grows by one after each gap: 15 is F5, 17 is F6,
  // 21 is F10, 23 is F11.
  if (number >= 11 && number <= 15) return FunctionKey(number - 10);
  if (number >= 17 && number <= 21) return FunctionKey(number - 11);
  if (number == 23 || number == 24) return FunctionKey(number - 12);
  if (number == 1 || number == 7) return kHome;
  if (number == 4 || number == 8) return kEnd;
  if (number == 2) return kInsert;
  if (number == 3) return kDelete;
  if (number == 5) return kPageUp;
  if (number == 6) return kPageDown;
  return std::nullopt;
}

// The key named by the final letter of ESC [ ... X or ESC O X.
std::optional<ScanCodes> LetterKey(unsigned char letter) {
  switch (letter) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
      return FunctionKey(1);
    case 'Q':
      return FunctionKey(2);
    case 'R':
      return FunctionKey(3);
    case 'S':
      return FunctionKey(4);
    default:
      return std::nullopt;
  }
}

// rxvt sends the arrows with a modifier as lower-case letters.
std::optional<ScanCodes> LowerCaseArrow(unsigned char letter) {
  if (letter < 'a' || letter > 'd') return std::nullopt;
  return LetterKey(static_cast<unsigned char>(letter - 'a' + 'A'));
}

bool IsParameterOrIntermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x3F; }
bool IsFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

unsigned char KeyDecoder::TakeKey() {
  const auto key = static_cast<unsigned char>(keys_[taken_++]);
  if (taken_ == keys_.size()) {
    keys_.clear();
    taken_ = 0;
  }
  return key;
}

void KeyDecoder::EmitExtended(unsigned char scan_code) {
  Emit(0);
  Emit(scan_code);
}

void KeyDecoder::Feed(unsigned char byte) {
  // Taken and reset before the switch, so it covers just the next byte: CR LF LF gives 13 twice.
  const bool follows_carriage_return = after_carriage_return_;
  after_carriage_return_ = false;
  switch (state_) {
    case State::kPlain:
      if (byte == kLineFeed && follows_carriage_return) return;
      FeedPlain(byte);
      return;
    case State::kScanCode:
      Emit(byte);
      state_ = State::kPlain;
      return;
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kControlSequence;
      } else if (byte == 'O') {
        state_ = State::kSingleShift;
      } else {
        // ESC x gives 27 and x. The state is set first because FeedPlain may change it again, as
        // when the byte is another ESC.
        Emit(kEscape);
        state_ = State::kPlain;
        FeedPlain(byte);
      }
      return;
    case State::kControlSequence:
      // Must come before IsFinal, since "[" lies in that range too.
      if (sequence_.empty() && byte == '[') {
        state_ = State::kLinuxFunctionKey;
      } else if (IsFinal(byte)) {
        FinishControlSequence(byte);
      } else if (IsParameterOrIntermediate(byte) && sequence_.size() < kMaxSequenceLength) {
        sequence_.push_back(static_cast<char>(byte));
      } else {
        // The byte cannot belong to the sequence, so it is fed again as a fresh one: ESC [ 3 ESC
        // gives 27, "[", "3" and begins a new sequence. The state is plain by then, so this
        // recurses once.
        AbandonSequence();
        Feed(byte);
      }
      return;
    case State::kSingleShift:
      if (IsFinal(byte)) {
        FinishSingleShift(byte);
      } else if (byte >= '0' && byte <= '9' && sequence_.size() < kMaxSequenceLength) {
        sequence_.push_back(static_cast<char>(byte));
      } else {
        AbandonSequence();
        Feed(byte);
      }
      return;
    case State::kLinuxFunctionKey:
      if (byte >= 'A' && byte <= 'E') {
        EmitExtended(FunctionKey(byte - 'A' + 1).plain);
        state_ = State::kPlain;
      } else if (IsFinal(byte)) {
        state_ = State::kPlain;
      } else {
        AbandonSequence();
        Feed(byte);
      }
      return;
  }
}

void KeyDecoder::FeedPlain(unsigned char byte) {
  switch (byte) {
    case 0:
      Emit(0);
      state_ = State::kScanCode;
      return;
    case kEscape:
      state_ = State::kEscape;
      // The Finish methods leave their bytes in place, so a new sequence has to start by clearing
      // them.
      sequence_.clear();
      return;
    case kCarriageReturn:
      Emit(kCarriageReturn);
      after_carriage_return_ = true;
      return;
    case kLineFeed:
      Emit(kCarriageReturn);
      return;
    default:
      Emit(byte);
      return;
  }
}

// For ESC [ 1 ; 5 D the letter gives Left and the second parameter Ctrl: zero, then 115.
// Parameters that do not parse drop the sequence without a key.
void KeyDecoder::FinishControlSequence(unsigned char final_byte) {
  state_ = State::kPlain;
  const std::optional<Parameters> parameters = ParseParameters(sequence_);
  if (!parameters) return;
  std::optional<ScanCodes> key;
  Modifiers modifiers = ModifiersFromParameter(parameters->Modifier());
  switch (final_byte) {
    case '~':
    case '^':
    case '$':
    case '@':
      key = TildeKey(parameters->values[0]);
      if (final_byte == '^' || final_byte == '@') modifiers.ctrl = true;
      if (final_byte == '$' || final_byte == '@') modifiers.shift = true;
      break;
    case 'Z':
      key = kShiftTab;
      break;
    default:
      key = LetterKey(final_byte);
      if (!key) {
        key = LowerCaseArrow(final_byte);
        modifiers.shift = true;
      }
      break;
  }
  if (key) EmitExtended(ScanCodeFor(*key, modifiers));
}

// The modifier is the first parameter here, not the second: ESC O 5 A is Ctrl+Up, 141. Lower-case
// arrows mean Ctrl instead of Shift: ESC O d gives 115.
void KeyDecoder::FinishSingleShift(unsigned char final_byte) {
  state_ = State::kPlain;
  const std::optional<Parameters> parameters = ParseParameters(sequence_);
  Modifiers modifiers = ModifiersFromParameter(parameters ? parameters->values[0] : 1);
  std::optional<ScanCodes> key = LetterKey(final_byte);
  if (!key) {
    key = LowerCaseArrow(final_byte);
    modifiers.ctrl = true;
  }
  if (key) EmitExtended(ScanCodeFor(*key, modifiers));
}

// sequence_ lacks the ESC and its introducer, so these are rebuilt from the state, which is saved
// before it is reset.
void KeyDecoder::AbandonSequence() {
  const State abandoned = state_;
  state_ = State::kPlain;
  Emit(kEscape);
  if (abandoned == State::kEscape) return;
  Emit(abandoned == State::kSingleShift ? 'O' : '[');
  if (abandoned == State::kLinuxFunctionKey) Emit('[');
  for (const char c : sequence_) Emit(static_cast<unsigned char>(c));
  sequence_.clear();
}

// A zero byte still waits for its scan code across a pause, and a CR still swallows an LF that
// comes later.
void KeyDecoder::EndOfBurst() {
  if (IsInsideSequence()) AbandonSequence();
}
