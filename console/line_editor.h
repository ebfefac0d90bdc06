#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What one key changed in the line, for the echo: first remove the erased
// bytes from the end of what is shown, then show the typed bytes. Both are
// valid until the next key.
struct LineEdit {
  std::string_view erased;
  std::string_view typed;
};

// One answer typed at the console, key by key (keys as KeyDecoder gives them).
//
// Enter (13) ends the line. Backspace (8, 127) and Ctrl+S remove the last
// character; Escape and Ctrl+A clear the line; Ctrl+D brings back the next
// character of the previous answer at this position, Ctrl+F all its remaining
// characters. Every other control character is ignored. Of an extended key the
// zero is ignored and the scan code counts as typed (Left types "K"); scan
// codes above 127 have no character and are ignored.
//
// The line holds at most 126 bytes; what does not fit is ignored. Text is
// UTF-8: a character is a lead byte and its continuation bytes, and it is
// removed, brought back or refused for want of room as a whole.
//
// Pure: any key sequence can be fed to it.
class LineEditor {
 public:
  static constexpr std::size_t kMaxLength = 126;

  explicit LineEditor(std::string_view previous_answer);

  LineEdit Apply(unsigned char key);
  bool Finished() const { return finished_; }
  std::string_view Line() const { return line_; }

 private:
  LineEdit Type(unsigned char byte);
  LineEdit RemoveLastCharacter();
  LineEdit Clear();
  LineEdit BringBack(std::size_t characters);
  LineEdit Append(std::string_view bytes);

  std::string previous_answer_;
  std::string line_;
  std::string erased_;
  bool finished_ = false;
  bool after_zero_ = false;
  // Continuation bytes still to drop of a character that did not fit.
  std::size_t bytes_to_drop_ = 0;
};
