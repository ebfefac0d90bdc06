#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>

#include <rivlet/cue.h>
#include <rivlet/formats.h>
#include <rivlet/options.h>
#include <rivlet/streams.h>

#pragma GCC visibility push(default)
namespace rivlet {

// Reads the cues of one input in its order, one at a time, in constant
// memory: the format named by Options::from, else the one told from the
// content; the encoding as Options::from_encoding says; style codes and
// markup as Options::styles says. The times are the input's, in
// milliseconds: frames are timed at Options::fps, else at the rate the
// input's first line declares. Failures throw Error.
class Reader {
 public:
  explicit Reader(const Input& input, const Options& options = {});
  Reader(Reader&&) noexcept;
  Reader& operator=(Reader&&) noexcept;
  ~Reader();

  // The format being read.
  const Format& format() const;
  // The next cue; none after the last.
  std::optional<Cue> next();

  // for (const rivlet::Cue& cue : reader) reads the cues one pass.
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Cue;
    using difference_type = std::ptrdiff_t;
    using pointer = const Cue*;
    using reference = const Cue&;

    iterator() = default;
    const Cue& operator*() const { return *cue_; }
    const Cue* operator->() const { return &*cue_; }
    iterator& operator++() {
      cue_ = reader_->next();
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return !cue_.has_value(); }

   private:
    friend class Reader;
    explicit iterator(Reader& reader) : reader_(&reader), cue_(reader.next()) {}
    Reader* reader_ = nullptr;
    std::optional<Cue> cue_;
  };
  iterator begin() { return iterator(*this); }
  std::default_sentinel_t end() const { return {}; }

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace rivlet
#pragma GCC visibility pop
