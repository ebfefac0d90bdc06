// The key decoder and the line editor on any bytes from standard input: the
// decoder's keys are well formed (every zero is followed by its scan code, Enter
// is always 13) and, without escape sequences, exactly the bytes with their line
// ends made Enter; the line editor never holds more than 126 bytes nor a control
// character, and its echo always shows exactly the line it holds.
//
// Input layout: one byte k for how often the reader finds no further byte ready
// (after every k-th byte, or only at the end for 0), then the bytes typed. Each
// Enter ends one answer and starts the next, which can bring back the last.

#include <cstdint>
#include <string>
#include <string_view>

#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "support/fuzz_check.h"

namespace {

constexpr unsigned char kEnter = 13;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kEscape = 27;

// What the decoder must give for bytes with no ESC in them.
std::string KeysWithoutEscapes(std::string_view bytes) {
  std::string keys;
  bool scan_code_next = false;
  bool after_carriage_return = false;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    const bool follows_carriage_return = after_carriage_return;
    after_carriage_return = false;
    if (scan_code_next) {
      keys += c;
      scan_code_next = false;
    } else if (byte == 0) {
      keys += c;
      scan_code_next = true;
    } else if (byte == kEnter) {
      keys += static_cast<char>(kEnter);
      after_carriage_return = true;
    } else if (byte == kLineFeed) {
      if (!follows_carriage_return) keys += static_cast<char>(kEnter);
    } else {
      keys += c;
    }
  }
  return keys;
}

// The text shown after the echo takes the erased bytes off its end, which
// must be what the end shows.
std::string ErasedFromEnd(const std::string& shown, std::string_view erased) {
  Require(shown.ends_with(erased), "the echo erases only what it shows at the end",
          [&] { return "shown " + Escaped(shown) + ", erased " + Escaped(erased); });
  return shown.substr(0, shown.size() - erased.size());
}

class EditedLine {
 public:
  explicit EditedLine(std::string_view previous_answer) : editor_(previous_answer) {}

  void Apply(unsigned char key) {
    if (editor_.Finished()) {
      const std::string before(editor_.Line());
      const LineEdit edit = editor_.Apply(key);
      Require(edit.erased.empty() && edit.typed.empty() && editor_.Line() == before,
              "a finished line takes no more keys");
      return;
    }
    const LineEdit edit = editor_.Apply(key);
    shown_ = ErasedFromEnd(shown_, edit.erased) + std::string(edit.typed);
    const std::string_view line = editor_.Line();
    Require(line.size() <= LineEditor::kMaxLength, "a line never holds more than 126 bytes",
            [&] { return Escaped(line); });
    Require(shown_ == line, "the echo shows exactly the line held",
            [&] { return "shown " + Escaped(shown_) + ", held " + Escaped(line); });
    for (const char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      Require(byte >= 32 && byte != 127, "no control character enters the line",
              [&] { return Escaped(line); });
    }
  }
  bool Finished() const { return editor_.Finished(); }
  std::string_view Line() const { return editor_.Line(); }

 private:
  LineEditor editor_;
  std::string shown_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t burst_length = data[0];
  const std::string_view typed(reinterpret_cast<const char*>(data + 1), size - 1);

  KeyDecoder decoder;
  std::string keys;
  const auto take_keys = [&] {
    while (decoder.HasKey()) keys += static_cast<char>(decoder.TakeKey());
  };
  for (std::size_t index = 0; index < typed.size(); ++index) {
    decoder.Feed(static_cast<unsigned char>(typed[index]));
    take_keys();
    if (burst_length != 0 && (index + 1) % burst_length == 0) {
      decoder.EndOfBurst();
      Require(!decoder.IsInsideSequence(), "the end of a burst finishes every sequence");
      take_keys();
    }
  }
  decoder.EndOfBurst();
  Require(!decoder.IsInsideSequence(), "the end of a burst finishes every sequence");
  take_keys();
  // A zero at the very end waits for its scan code: give it one.
  decoder.Feed('x');
  decoder.EndOfBurst();
  take_keys();

  for (std::size_t index = 0; index < keys.size(); ++index) {
    if (keys[index] == '\0') {
      Require(index + 1 < keys.size(), "every zero key is followed by its scan code");
      ++index;
      continue;
    }
    Require(static_cast<unsigned char>(keys[index]) != kLineFeed, "a line end always gives Enter");
  }
  if (typed.find(static_cast<char>(kEscape)) == std::string_view::npos) {
    Require(keys == KeysWithoutEscapes(std::string(typed) + 'x'),
            "without escape sequences the keys are the bytes, line ends made Enter",
            [&] { return Escaped(keys); });
  }

  EditedLine line("");
  for (const char key : keys) {
    line.Apply(static_cast<unsigned char>(key));
    if (line.Finished()) {
      line.Apply(static_cast<unsigned char>(key));
      const std::string answer(line.Line());
      line = EditedLine(answer);
    }
  }
  return 0;
}
