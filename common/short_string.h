#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "common/copy_bytes.h"

// Text of at most 255 single-byte characters, held by value. Every operation
// that would make it longer keeps the first 255 characters.
class ShortString {
 public:
  static constexpr std::size_t kCapacity = 255;
  static constexpr std::size_t npos = std::string_view::npos;

  ShortString() = default;
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: cutting conversion is the point
  ShortString(const char* text) : ShortString(std::string_view(text)) {}  // NOLINT
  ShortString(const std::string& text) : ShortString(std::string_view(text)) {}  // NOLINT
  // Only the characters in use are copied: the rest of the storage is never read.
  ShortString(const ShortString& other) : length_(other.length_) {
    CopyBytes(chars_, other.chars_, length_);
  }
  ShortString& operator=(const ShortString& other) {
    length_ = other.length_;
    CopyBytes(chars_, other.chars_, length_);
    return *this;
  }

  std::string_view View() const { return {chars_, length_}; }
  operator std::string_view() const { return View(); }  // NOLINT
  std::string ToString() const { return std::string(View()); }

  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  const char* begin() const { return chars_; }
  const char* end() const { return chars_ + length_; }

  void Clear() { length_ = 0; }
  void Assign(std::string_view text) {
    length_ = static_cast<unsigned char>(std::min(text.size(), kCapacity));
    CopyBytes(chars_, text.data(), length_);
  }
  void Append(std::string_view text) {
    const std::size_t appended = std::min(text.size(), kCapacity - length_);
    CopyBytes(chars_ + length_, text.data(), appended);
    length_ = static_cast<unsigned char>(length_ + appended);
  }
  void Append(char c) {
    if (length_ < kCapacity) chars_[length_++] = c;
  }
  // Inserts at position (clamped to the length); what passes 255 is dropped.
  void Insert(std::size_t position, std::string_view text);
  void Erase(std::size_t position, std::size_t count = npos) {
    if (position >= length_) return;
    count = std::min<std::size_t>(count, length_ - position);
    CopyBytes(chars_ + position, chars_ + position + count, length_ - position - count);
    length_ = static_cast<unsigned char>(length_ - count);
  }
  std::size_t Find(std::string_view pattern, std::size_t from = 0) const {
    return View().find(pattern, from);
  }
  std::size_t Find(char c, std::size_t from = 0) const { return View().find(c, from); }

  friend bool operator==(const ShortString& a, std::string_view b) { return a.View() == b; }

 private:
  unsigned char length_ = 0;
  char chars_[kCapacity];
};
