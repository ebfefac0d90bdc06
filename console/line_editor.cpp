/*
 * Edits one answer key by key. Apply sends a key to a helper that changes line_ and returns views
 * of what went and what came, so that the echo can follow without comparing lines. The views point
 * into erased_ and line_, which the next key may change.
 */
#include "console/line_editor.h"

#include "console/utf8.h"

namespace {

constexpr unsigned char kEnter = 13;
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kDeleteBackward = 127;
constexpr unsigned char kCtrlS = 19;
constexpr unsigned char kEscape = 27;
constexpr unsigned char kCtrlA = 1;
constexpr unsigned char kCtrlD = 4;
constexpr unsigned char kCtrlF = 6;

}  // namespace

LineEditor::LineEditor(std::string_view previous_answer) : previous_answer_(previous_answer) {
  line_.reserve(kMaxLength);
}

LineEdit LineEditor::Apply(unsigned char key) {
  if (finished_) return {};
  if (after_zero_) {
    after_zero_ = false;
    if (key > 127) return {};
  } else if (key == 0) {
    after_zero_ = true;
    bytes_to_drop_ = 0;
    return {};
  }
  // Any other byte starts something new, so a refused character that was cut short cannot swallow
  // what follows it.
  if (!utf8::IsContinuationByte(key)) bytes_to_drop_ = 0;
  switch (key) {
    case kEnter:
      finished_ = true;
      return {};
    case kBackspace:
    case kDeleteBackward:
    case kCtrlS:
      return RemoveLastCharacter();
    case kEscape:
    case kCtrlA:
      return Clear();
    case kCtrlD:
      return BringBack(1);
    case kCtrlF:
      // A line cannot hold more characters than bytes, so this count means all that remain.
      return BringBack(kMaxLength);
    default:
      if (key < 32) return {};
      return Type(key);
  }
}

LineEdit LineEditor::Type(unsigned char byte) {
  if (utf8::IsContinuationByte(byte) && bytes_to_drop_ > 0) {
    --bytes_to_drop_;
    return {};
  }
  // A lead byte claims room for its whole character: at 125 bytes a two-byte character would make
  // 127, so it is refused and its one continuation byte is dropped later.
  const std::size_t length = utf8::IsContinuationByte(byte) ? 1 : utf8::SequenceLength(byte);
  if (line_.size() + length > kMaxLength) {
    bytes_to_drop_ = length - 1;
    return {};
  }
  const char c = static_cast<char>(byte);
  return Append(std::string_view(&c, 1));
}

LineEdit LineEditor::RemoveLastCharacter() {
  if (line_.empty()) return {};
  // Copied before the line shrinks, because the returned view must outlive the bytes removed.
  erased_ = line_.substr(line_.size() - utf8::LastCharacterLength(line_));
  line_.resize(line_.size() - erased_.size());
  return {erased_, {}};
}

LineEdit LineEditor::Clear() {
  erased_ = line_;
  line_.clear();
  return {erased_, {}};
}

// The previous answer is matched by byte position, not by content: with "ab" typed over "wxyz",
// Ctrl+D adds "y".
LineEdit LineEditor::BringBack(std::size_t characters) {
  if (line_.size() >= previous_answer_.size()) return {};
  const std::string_view rest = std::string_view(previous_answer_).substr(line_.size());
  std::size_t taken = 0;
  for (std::size_t count = 0; count < characters && taken < rest.size(); ++count) {
    const std::size_t length = utf8::FirstCharacterLength(rest.substr(taken));
    if (line_.size() + taken + length > kMaxLength) break;
    taken += length;
  }
  return Append(rest.substr(0, taken));
}

LineEdit LineEditor::Append(std::string_view bytes) {
  if (bytes.empty()) return {};
  line_.append(bytes);
  return {{}, std::string_view(line_).substr(line_.size() - bytes.size())};
}
