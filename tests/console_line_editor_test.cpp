/*
 * Types key bytes into a LineEditor and compares the resulting line, for the editing keys, the
 * recall of a previous answer, the length limit and UTF-8. The table cases go through Edit, which
 * makes a new editor per case, so no state passes from one case to the next. The last test drives
 * one editor step by step, because it checks what Apply returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/line_editor.h"

namespace {

// Feeds keys up to and including the first Enter, as typed after previous_answer.
std::string Edit(std::string_view keys, std::string_view previous_answer = "") {
  LineEditor editor(previous_answer);
  // Keys after an Enter are passed on too, so ignoring them is left to the editor itself.
  for (const char key : keys) editor.Apply(static_cast<unsigned char>(key));
  return std::string(editor.Line());
}

struct EditCase {
  // A std::string because some cases contain zero bytes; their literals need the s suffix, or the
  // text would end at the first zero.
  std::string keys;
  std::string_view line;
  std::string_view previous_answer = "";
};

TEST(ConsoleLineEditor, EditingKeysChangeTheLine) {
  using namespace std::string_literals;
  // Some literals are split because a hexadecimal escape swallows the hexadecimal digits after it:
  // "\x1b" directly followed by "de" would be one number.
  const std::vector<EditCase> cases = {
      {"abc", "abc"},
      {"abc\x08", "ab"},
      {"abc\x7f\x7f", "a"},
      {"abc\x13", "ab"},
      {"\x08\x08x", "x"},
      {"abc\x1b"
       "de",
       "de"},
      {"abc\x01"
       "de",
       "de"},
      // Other control characters are ignored.
      {"a\x02\x03\x05\tb\x1a", "ab"},
      // Of an extended key the zero is ignored and the scan code typed.
      {"a\0K\0H\0S"s, "aKHS"},
      {"ab\0\x08"s, "a"},
      {"a\0\x8d"
       "b"s,
       "ab"},
      // Enter ends the line: nothing after it counts.
      {"ab\rcd", "ab"},
  };
  for (const EditCase& c : cases) {
    EXPECT_EQ(Edit(c.keys), c.line) << testing::PrintToString(c.keys);
  }
}

TEST(ConsoleLineEditor, CtrlDAndCtrlFBringBackThePreviousAnswerFromThisPosition) {
  // Recall starts at the offset that the line has reached: after "xy" it takes "sample.sub" from
  // offset 2, which gives "xymple.sub". A line longer than the previous answer gains nothing.
  const std::vector<EditCase> cases = {
      {"\x04", "s", "sample.sub"},
      {"\x04\x04\x04", "sam", "sample.sub"},
      {"\x06", "sample.sub", "sample.sub"},
      {"xy\x06", "xymple.sub", "sample.sub"},
      {"x\x04\x04", "xam", "sample.sub"},
      {"sample.sub.bak\x04\x06", "sample.sub.bak", "sample.sub"},
      {"ab\x08\x06", "aample.sub", "sample.sub"},
      {"\x04\x06", "", ""},
  };
  for (const EditCase& c : cases) {
    EXPECT_EQ(Edit(c.keys, c.previous_answer), c.line)
        << testing::PrintToString(c.keys) << " after " << c.previous_answer;
  }
}

TEST(ConsoleLineEditor, KeepsAtMost126BytesAndNeverHalfACharacter) {
  const std::string full(126, 'a');
  EXPECT_EQ(Edit(full + "bcd"), full);
  EXPECT_EQ(Edit(full + "\x08"
                        "b"),
            std::string(125, 'a') + "b");
  const std::string almost(125, 'a');
  // "é" needs two bytes where only one is left; the "x" after it fits.
  EXPECT_EQ(Edit(almost + "\xc3\xa9x"), almost + "x");
  // 125 bytes fit, but the three-byte character would make 128, so the recall stops before it.
  EXPECT_EQ(Edit("\x06", std::string(124, 'a') + "b\xe2\x82\xac"), std::string(124, 'a') + "b");
  EXPECT_EQ(Edit("z\x06", std::string(130, 'q')), "z" + std::string(125, 'q'));
}

TEST(ConsoleLineEditor, RemovesAndBringsBackWholeUtf8Characters) {
  const std::vector<EditCase> cases = {
      {"a\xc3\xa9\x08", "a"},
      {"a\xe2\x82\xac\x7f", "a"},
      {"a\xf0\x9f\x98\x80\x08", "a"},
      // Bytes that form no character go one by one.
      {"a\xa9\xa9\x08", "a\xa9"},
      {"a\xe2\x82\x08", "a\xe2"},
      {"\x04\x04", "\xc3\xa9z", "\xc3\xa9z"},
  };
  for (const EditCase& c : cases) {
    EXPECT_EQ(Edit(c.keys, c.previous_answer), c.line) << testing::PrintToString(c.keys);
  }
}

TEST(ConsoleLineEditor, ReportsWhatTheEchoMustChange) {
  LineEditor editor("previous");
  EXPECT_EQ(editor.Apply('a').typed, "a");
  editor.Apply(0xc3);
  // Typed bytes are reported as they arrive, one by one, while the Backspace below reports both
  // bytes of the character together.
  EXPECT_EQ(editor.Apply(0xa9).typed, "\xa9");
  const LineEdit removed = editor.Apply(8);
  EXPECT_EQ(removed.erased, "\xc3\xa9");
  EXPECT_TRUE(removed.typed.empty());
  EXPECT_EQ(editor.Apply(6).typed, "revious");
  EXPECT_EQ(editor.Apply(27).erased, "arevious");
  EXPECT_FALSE(editor.Finished());
  editor.Apply(13);
  EXPECT_TRUE(editor.Finished());
  EXPECT_EQ(editor.Line(), "");
}

}  // namespace
