/*
 * Inserts text by moving the tail right first, since writing the text would overwrite it.
 */
#include "common/short_string.h"

void ShortString::Insert(std::size_t position, std::string_view text) {
  position = std::min<std::size_t>(position, length_);
  const std::size_t room = kCapacity - position;
  const std::size_t inserted = std::min(text.size(), room);
  // Length 250, position 240, 10 characters inserted: room is 15, so 5 of the 10 tail characters
  // stay.
  const std::size_t kept_tail = std::min<std::size_t>(length_ - position, room - inserted);
  // The moves are short: CopyBytes does them without a library call.
  CopyBytes(chars_ + position + inserted, chars_ + position, kept_tail);
  CopyBytes(chars_ + position, text.data(), inserted);
  length_ = static_cast<unsigned char>(position + inserted + kept_tail);
}
