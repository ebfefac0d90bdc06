#pragma once

#include <cstddef>
#include <string>

// Turns the bytes that arrive on standard input into the keys of a PC keyboard.
//
// A key is one character. An extended key (cursor and function keys, Delete)
// is two: a zero character, then its scan code (Up 72, Down 80, Left 75,
// Right 77, Home 71, End 79, Page Up 73, Page Down 81, Insert 82, Delete 83,
// F1 to F10 59 to 68, Ctrl+Left 115, Ctrl+Right 116, Ctrl+F8 101, ...).
//
// - The escape sequences of VT, xterm, rxvt and Linux-console keyboards
//   (ESC [ A, ESC O A, ESC [ 3 ~, ESC [ 1 ; 5 D, ESC [ 19 ^, ESC [ [ A ...)
//   become extended keys; a complete sequence that names no PC key is dropped.
// - A zero byte starts an extended key: it and the byte after it pass as they are.
// - Enter is CR, LF or CR LF and always gives 13; an LF right after a CR gives nothing.
// - An ESC that nothing follows at once is the key 27. The decoder cannot see
//   time, so its reader calls EndOfBurst when no further byte is ready; an
//   unfinished sequence is then given back as the plain keys it was made of.
//
// Pure: no input or output of its own, so any byte sequence can be fed to it.
class KeyDecoder {
 public:
  void Feed(unsigned char byte);
  void EndOfBurst();

  bool HasKey() const { return taken_ < keys_.size(); }
  // Only when HasKey().
  unsigned char TakeKey();
  // An escape sequence has begun and is not complete yet.
  bool IsInsideSequence() const { return state_ != State::kPlain && state_ != State::kScanCode; }

 private:
  enum class State {
    kPlain,
    kScanCode,
    kEscape,
    kControlSequence,
    kLinuxFunctionKey,
    kSingleShift
  };

  // Parameters and intermediates beyond this cannot belong to a key.
  static constexpr std::size_t kMaxSequenceLength = 16;

  void FeedPlain(unsigned char byte);
  void FinishControlSequence(unsigned char final_byte);
  void FinishSingleShift(unsigned char final_byte);
  // Gives back what was held of an unfinished sequence as plain keys.
  void AbandonSequence();
  void Emit(unsigned char key) { keys_.push_back(static_cast<char>(key)); }
  void EmitExtended(unsigned char scan_code);

  State state_ = State::kPlain;
  bool after_carriage_return_ = false;
  // The bytes of the sequence after its ESC and introducer.
  std::string sequence_;
  std::string keys_;
  std::size_t taken_ = 0;
};
