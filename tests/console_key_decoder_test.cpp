/*
 * Terminal bytes are fed to a KeyDecoder and the keys it gives back are compared with expected
 * ones. DecodeAll feeds a whole string as one burst and renders the keys as text for the tables of
 * cases; two tests drive the decoder step by step, since there it matters when a key becomes
 * available.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace {

// Keys as text: an extended key shows as "<scan code>", every other key as itself.
std::string DecodeAll(std::string_view bytes) {
  KeyDecoder decoder;
  std::string keys;
  // Kept outside drain, so a zero and its scan code may be taken in separate calls.
  bool scan_code_next = false;
  const auto drain = [&] {
    while (decoder.HasKey()) {
      const unsigned char key = decoder.TakeKey();
      // Tested before the zero check, so a scan code that is itself zero would show as <0>.
      if (scan_code_next) {
        keys += "<" + std::to_string(key) + ">";
        scan_code_next = false;
      } else if (key == 0) {
        scan_code_next = true;
      } else {
        keys += static_cast<char>(key);
      }
    }
  };
  for (const char byte : bytes) {
    // Plain char may be signed; the cast keeps bytes such as 0xc3 from turning negative.
    decoder.Feed(static_cast<unsigned char>(byte));
    drain();
  }
  // Releases what is still held back, such as a lone Escape or a sequence cut short.
  decoder.EndOfBurst();
  drain();
  return keys;
}

struct DecoderCase {
  std::string_view bytes;
  std::string_view keys;
};

TEST(ConsoleKeyDecoder, TurnsTerminalSequencesIntoPcKeys) {
  // A modifier can change the code: [D gives 75 but [1;5D gives 115, while [1;2B gives the same 80
  // as [B.
  const std::vector<DecoderCase> cases = {
      {"\x1b[A\x1b[B\x1b[C\x1b[D", "<72><80><77><75>"},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", "<72><80><77><75>"},
      {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~", "<71><79><71><79><71><79><71><79>"},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "<82><83><73><81>"},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", "<59><60><61><62>"},
      {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "<63><64><65><66><67><68>"},
      {"\x1b[[A\x1b[[E", "<59><63>"},
      {"\x1b[1;5D\x1b[1;5C", "<115><116>"},
      {"\x1bOd\x1bOc", "<115><116>"},
      {"\x1b[19;5~\x1b[19^", "<101><101>"},
      {"\x1b[1;2B\x1b[1;3A\x1b[3;5~", "<80><152><147>"},
      {"\x1b[Z", "<15>"},
  };
  for (const DecoderCase& c : cases) {
    EXPECT_EQ(DecodeAll(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(ConsoleKeyDecoder, PassesAZeroAndTheByteAfterItAsOneExtendedKey) {
  // The length is spelled out because a view made from the bare literal would end at its first
  // zero.
  EXPECT_EQ(DecodeAll(std::string_view("\0P\0H\0S", 6)), "<80><72><83>");
  // The scan code is taken as it is, even a byte that would otherwise be special.
  EXPECT_EQ(DecodeAll(std::string_view("\0\x1b[A", 4)), "<27>[A");
  // The CR is used up as a scan code, so the LF after it is an Enter of its own.
  EXPECT_EQ(DecodeAll(std::string_view("\0\r\n", 3)), "<13>\r");
}

TEST(ConsoleKeyDecoder, EnterIsOneKeyWhateverTheLineEnd) {
  const std::vector<DecoderCase> cases = {
      {"a\rb", "a\rb"},       {"a\nb", "a\rb"}, {"a\r\nb", "a\rb"},
      {"\r\r\n\n", "\r\r\r"}, {"\n\r", "\r\r"},
  };
  for (const DecoderCase& c : cases) {
    EXPECT_EQ(DecodeAll(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(ConsoleKeyDecoder, CarriageReturnIsGivenAtOnceAndALaterLineFeedStillJoinsIt) {
  KeyDecoder decoder;
  decoder.Feed('\r');
  ASSERT_TRUE(decoder.HasKey());
  EXPECT_EQ(decoder.TakeKey(), 13);
  // The end of a burst must not make the decoder forget the CR, or a line end split between bursts
  // would give two Enters.
  decoder.EndOfBurst();
  decoder.Feed('\n');
  EXPECT_FALSE(decoder.HasKey());
}

TEST(ConsoleKeyDecoder, EscapeThatNothingFollowsIsTheEscapeKey) {
  KeyDecoder decoder;
  decoder.Feed(27);
  // Escape may still begin a sequence, so it is held back until the burst ends.
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_TRUE(decoder.IsInsideSequence());
  decoder.EndOfBurst();
  ASSERT_TRUE(decoder.HasKey());
  EXPECT_EQ(decoder.TakeKey(), 27);
  EXPECT_FALSE(decoder.HasKey());
}

TEST(ConsoleKeyDecoder, WhatIsNoKeySequenceComesOutAsPlainKeysOrNotAtAll) {
  // In the second case the first Escape comes out as a key and the second one starts a new
  // sequence.
  const std::vector<DecoderCase> cases = {
      // Escape followed by an ordinary key.
      {"\x1bx", "\x1bx"},
      {"\x1b\x1b[A", "\x1b<72>"},
      // Cut short: by the end of the burst, by a control character.
      {"\x1b[", "\x1b["},
      {"\x1b[1;5", "\x1b[1;5"},
      {"\x1bO", "\x1bO"},
      {"\x1b[1\r", "\x1b[1\r"},
      // Complete, but no PC key: dropped.
      {"\x1b[200~a", "a"},
      {"\x1b[?1;2cb", "b"},
      {"\x1b[[Zc", "c"},
      // Longer than any key: given back byte by byte.
      {"\x1b[11111111111111111111~", "\x1b[11111111111111111111~"},
  };
  for (const DecoderCase& c : cases) {
    EXPECT_EQ(DecodeAll(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(ConsoleKeyDecoder, OtherBytesPassUnchanged) {
  EXPECT_EQ(DecodeAll("Se\x08\x7f\x13\x01\x04\x06\xc3\xa9"), "Se\x08\x7f\x13\x01\x04\x06\xc3\xa9");
}

}  // namespace
