#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pipeline/cue_stage.h"
#include "stages/cue_copy.h"

// Takes out the text for the hearing impaired (--remove-hi): spans in [] and
// (), also across the lines of a cue; speaker labels in capitals at a line's
// start ("JOHN:", "- MAN 2:"); lines of music signs alone. Where one line of
// a dialogue is left, its dash goes; a cue left without text is dropped. A
// cue with nothing to take out is given on as it is. It reads no cue ahead,
// so where the last cues are dropped the one given before them is not marked
// the last: a stage that reads ahead after it marks it (LastCueMarking).
class RemoveHearingImpaired final : public CueStage {
 public:
  explicit RemoveHearingImpaired(CueReader& source) : CueStage(source) {}

  const Cue* Next() override;

 private:
  // The cue without the parts for the hearing impaired: cue itself where
  // nothing goes, else cleaned_; null where no text is left.
  const Cue* Clean(const Cue& cue);

  CueCopy cleaned_;
  // For each line of the cue being cleaned, which bytes stay (1) or go (0).
  std::vector<std::vector<std::uint8_t>> kept_;
  std::vector<std::uint8_t> line_kept_;
  std::string text_;
  std::vector<StyleSpan> spans_;
};

// Whether text holds a byte that what --remove-hi takes out starts or ends
// with (a bracket, a colon, a music sign), eight bytes at a time, on every
// machine: what the wide test must agree with.
bool MayHoldRemovalPlain(std::string_view text);

#if defined(__SSE2__)
// Each byte that a removal may start with all ones, the others zero.
inline __m128i MayStartRemovalBytes(__m128i bytes) {
  return _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('[')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('('))),
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(':')),
                                _mm_cmpeq_epi8(bytes, _mm_set1_epi8('#'))),
                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xE2)))));
}
#endif

// The same sixteen bytes at a time where the machine has SSE2 (with the
// plain test, a conversion with every stage on takes 1.16 times as long);
// inline, so that the loop over a cue's lines keeps the bytes looked for at
// hand.
inline bool MayHoldRemoval(std::string_view text) {
#if defined(__SSE2__)
  const char* const at = text.data();
  const std::size_t size = text.size();
  const auto sixteen = [at](std::size_t from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + from));
  };
  const auto eight = [at](std::size_t from) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + from));
  };
  const auto four = [at](std::size_t from) {
    std::int32_t bytes = 0;
    std::memcpy(&bytes, at + from, 4);
    return _mm_cvtsi32_si128(bytes);
  };
  __m128i found;
  if (size >= 8) {
    // The last sixteen bytes, or all of fewer, some of them seen twice: one
    // way for every length, so that no guess of the length is missed.
    const std::size_t last_sixteen = size >= 16 ? size - 16 : 0;
    found = MayStartRemovalBytes(_mm_unpacklo_epi64(eight(last_sixteen), eight(size - 8)));
    for (std::size_t from = 0; from + 16 < size; from += 16) {
      found = _mm_or_si128(found, MayStartRemovalBytes(sixteen(from)));
    }
  } else if (size >= 4) {
    // The bytes past the text's are zero, which is none of those looked for.
    found = MayStartRemovalBytes(_mm_unpacklo_epi32(four(0), four(size - 4)));
  } else {
    return MayHoldRemovalPlain(text);
  }
  return _mm_movemask_epi8(found) != 0;
#else
  return MayHoldRemovalPlain(text);
#endif
}

