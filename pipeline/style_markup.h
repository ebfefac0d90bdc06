#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/cue.h"
#include "platform/text_buffer.h"
#include "pipeline/cue_text.h"

// The style markup of a target: how a span of italics, a colour or a font
// shows in its text. A markup without a tag for a kind writes that span's
// text alone.
enum class StyleMarkup : std::uint8_t {
  kNone,        // the text alone
  kSubRip,      // <i> <b> <u> <s>, <font color="#RRGGBB">, <font face>, <font size>; {\an8}
  kSubStation,  // override tags {\i1}..{\i0}, {\c&HBBGGRR&}, {\fnNAME}, {\fsSIZE}, {\an8}
  kSami,        // <i> <b> <u> <s>, <font color="#RRGGBB">, <font face>
  kCleanSami,   // the same, the text's & < > written &amp; &lt; &gt; as HTML wants (--clean)
  kWebVtt,      // <i> <b> <u>, <c.red> and the other default colour classes, each colour
                // as the nearest of them; & < >
                // of the text written &amp; &lt; &gt;
  kMicroDvd,    // {y:i,b,u,s} {c:$BBGGRR} {f:NAME} {s:SIZE} before a display line,
                // for spans over all of it; {P:0,0} for a cue at the top
};

// The tag that places a cue where its alignment says, to stand before its
// first line; empty where the markup has none or the cue has no alignment.
std::string_view PlacementTag(const Cue& cue, StyleMarkup markup);

// Writes one display line with its spans as the markup's tags, every tag
// closed by the end of the line: for a target that writes each display line
// as a line of its own.
void WriteStyledLine(TextBuffer& out, std::string_view line, std::span<const StyleSpan> spans,
                     StyleMarkup markup);

// Writes the cue's display lines one output line each, as WriteDisplayLines
// does (lines after the first left out where empty), each with its spans, the
// placement tag before the first: for a cue with spans or a placement.
void WriteSpannedDisplayLines(TextBuffer& out, const Cue& cue, StyleMarkup markup);

// The spans of the cue's display line at index, none where the reader gave none.
std::span<const StyleSpan> SpansOfLine(const Cue& cue, std::size_t index);

// Writes the cue's placement tag, then its display lines joined by the line
// break markup, each with its spans; override tags (SubStation) carry across
// the breaks as the target reads them. A cue without styles is written as
// JoinedLines writes it.
void WriteStyledLines(TextBuffer& out, const Cue& cue, StyleMarkup markup,
                      LineBreakMarkup line_break);
// The same with the break written as given (such as "\\N").
void WriteStyledLines(TextBuffer& out, const Cue& cue, StyleMarkup markup,
                      std::string_view line_break);
