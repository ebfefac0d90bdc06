// Every writer of the format table (all but those that take a template, which
// the custom format's tests cover) on any input file: the output has the
// writer's structure line for line for the N lines that the reader yields (SubRip N blocks, TMPlayer
// 2N lines, SubSonic N to 2N, SAMI ending with "</SAMI>", and so on), every line
// carrying the cue's own fields and times, with no stray line end anywhere.
// The first input byte picks the writer and the frame rate; the rest is the file.

#include <unistd.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "formats/convert.h"
#include "formats/formats.h"
#include "support/fuzz_check.h"
#include "support/reference_input.h"
#include "support/scratch_folder.h"
#include "timecode/clock.h"
#include "timecode/milliseconds.h"
#include "timecode/seconds.h"
#include "pipeline/conversion.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Ordinary rates, and rates that make times absurdly long, infinite or all zero.
constexpr double kRates[] = {25, 23.976, 29.97, 1.1, 0.001, 1e-300, 1e300,
                             std::numeric_limits<double>::denorm_min()};

// One input line as the writers must see it.
struct InputCue {
  ReferenceCue fields;
  std::int32_t start_frame;
  std::int32_t end_frame;
  ReferenceTextLines lines;
};
using InputCues = std::vector<InputCue>;

InputCues CuesOf(std::string_view bytes) {
  InputCues cues;
  for (const std::string& line : ReferenceLines(bytes)) {
    ReferenceCue fields = ReferenceSplitCue(line);
    const std::int32_t start_frame = ReferenceFrameNumber(fields.start_frame_text);
    const std::int32_t end_frame = ReferenceFrameNumber(fields.end_frame_text);
    ReferenceTextLines lines = ReferenceSplitTextLines(fields.text);
    cues.push_back({std::move(fields), start_frame, end_frame, std::move(lines)});
  }
  return cues;
}

// The output of one writer as CR LF lines, read from the front.
class OutputLines {
 public:
  OutputLines(std::string_view format, std::string output, bool input_has_byte_order_mark)
      : format_(format), output_(std::move(output)) {
    std::string_view bytes = output_;
    if (input_has_byte_order_mark) {
      Require(bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark,
              "the output keeps the input's byte order mark", [&] { return std::string(format_); });
      bytes.remove_prefix(kByteOrderMark.size());
    }
    ends_with_line_end_ = bytes.ends_with("\r\n");
    if (ends_with_line_end_) bytes.remove_suffix(2);
    // An empty file holds no line; "\r\n" alone holds one empty line.
    while (!bytes.empty() || ends_with_line_end_) {
      const std::size_t line_end = bytes.find("\r\n");
      lines_.push_back(bytes.substr(0, line_end));
      if (line_end == std::string_view::npos) break;
      bytes.remove_prefix(line_end + 2);
    }
    for (const std::string_view line : lines_) {
      if (line.find_first_of("\r\n\x1A") != std::string_view::npos) {
        Fail("no CR, LF or Ctrl-Z outside the CR LF line ends", format_ + ": " + Escaped(line));
      }
    }
  }

  void Expect(std::string_view expected) {
    Require(next_ < lines_.size(), "the output has every line it must have",
            [&] { return Where() + " expected " + Escaped(expected); });
    if (lines_[next_] != expected) {
      Fail("each output line is the one the structure gives",
           Where() + " got " + Escaped(lines_[next_]) + ", expected " + Escaped(expected));
    }
    ++next_;
  }

  // Takes the next line when it is exactly this one.
  bool TakeIf(std::string_view expected) {
    if (next_ == lines_.size() || lines_[next_] != expected) return false;
    ++next_;
    return true;
  }

  // Takes the next line, which must begin with prefix.
  void ExpectPrefix(std::string_view prefix) {
    Require(next_ < lines_.size(), "the output has every line it must have",
            [&] { return Where() + " expected " + Escaped(prefix) + "..."; });
    if (!lines_[next_].starts_with(prefix)) {
      Fail("each output line is the one the structure gives",
           Where() + " got " + Escaped(lines_[next_]) + ", expected " + Escaped(prefix) + "...");
    }
    ++next_;
  }

  void Skip(std::size_t count) {
    Require(lines_.size() - next_ >= count, "the output holds its fixed lines",
            [&] { return Where(); });
    next_ += count;
  }

  void ExpectEnd(bool with_line_end) {
    Require(next_ == lines_.size(), "nothing follows the last line of the structure",
            [&] { return Where() + " " + Escaped(next_ < lines_.size() ? lines_[next_] : ""); });
    Require(
        ends_with_line_end_ == with_line_end,
        with_line_end ? "the output ends with a line end" : "the output ends without a line end",
        [&] { return std::string(format_); });
  }

 private:
  std::string Where() const { return format_ + ", output line " + std::to_string(next_ + 1) + ":"; }

  std::string format_;
  std::string output_;
  std::vector<std::string_view> lines_;  // into output_
  std::size_t next_ = 0;
  bool ends_with_line_end_ = false;
};

std::string Clock(std::int32_t frame, double rate, ClockStyle style) {
  return TimeToClock(CueTime::Frame(frame, rate), rate, style).ToString();
}

std::string Seconds(std::int32_t frame, double rate, SecondsStyle style) {
  return TimeToSeconds(CueTime::Frame(frame, rate), rate, style).ToString();
}

std::string Marked(const InputCue& cue, std::string_view tag) {
  return ReferenceMarkLineBreak(cue.fields.text, tag);
}

// The cue text with its first "|" taken out.
std::string Joined(const InputCue& cue) { return cue.lines.first_line + cue.lines.second_line; }

// The display lines, the second only when it is not empty.
void ExpectDisplayLines(OutputLines& out, const InputCue& cue) {
  out.Expect(cue.lines.first_line);
  if (!cue.lines.second_line.empty()) out.Expect(cue.lines.second_line);
}

std::string RightAligned(const std::string& frame_text) {
  return std::string(frame_text.size() < 7 ? 7 - frame_text.size() : 0, ' ') + frame_text;
}

std::string FourDigitsAtLeast(std::size_t number) {
  const std::string digits = std::to_string(number);
  return std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
}

std::string IAuthorRegion(const InputCue& cue) {
  const bool two_lines = cue.fields.text.find('|') != std::string::npos;
  const auto length = static_cast<std::int64_t>(
      two_lines ? std::max(cue.lines.first_line.size(), cue.lines.second_line.size())
                : cue.fields.text.size());
  const std::int64_t left = two_lines ? 320 - (length - length / 2) * 15 : 320 - length / 2 * 15;
  const std::int64_t right = left + length * 15;
  return std::to_string(left) + (two_lines ? ", 160 to " : ", 170 to ") + std::to_string(right) +
         (two_lines ? ", 200" : ", 190");
}

using StructureCheck = std::function<void(OutputLines&, const InputCues&, double rate)>;

struct WriterStructure {
  std::string_view label;
  StructureCheck check;
};

const WriterStructure kStructures[] = {
    {"DVDSubtitle (*.SUB)",
     [](OutputLines& out, const InputCues& cues, double rate) {
       out.Skip(13);
       for (const InputCue& cue : cues) {
         out.Expect("{T " + Clock(cue.start_frame, rate, ClockStyle::kColons));
         ExpectDisplayLines(out, cue);
         out.Expect("}");
         out.Expect("{T " + Clock(cue.end_frame, rate, ClockStyle::kColons));
         out.Expect("");
         out.Expect("}");
       }
       out.ExpectEnd(true);
     }},
    {"MacSub (*.SCR)",
     [](OutputLines& out, const InputCues& cues, double) {
       for (const InputCue& cue : cues) {
         out.Expect("/" + cue.fields.start_frame_text);
         ExpectDisplayLines(out, cue);
         out.Expect("/" + cue.fields.end_frame_text);
       }
       out.ExpectEnd(true);
     }},
    {"Phoenix Japanimati On Society (*.PJS)",
     [](OutputLines& out, const InputCues& cues, double) {
       for (const InputCue& cue : cues) {
         out.Expect(RightAligned(cue.fields.start_frame_text) + "," +
                    RightAligned(cue.fields.end_frame_text) + ", \"" + cue.fields.text + "\"");
       }
       out.ExpectEnd(true);
     }},
    {"PowerDivx (*.PSB)",
     [](OutputLines& out, const InputCues& cues, double rate) {
       for (const InputCue& cue : cues) {
         out.Expect("{" + Clock(cue.start_frame, rate, ClockStyle::kPsb) + "}{" +
                    Clock(cue.end_frame, rate, ClockStyle::kPsb) + "}" + cue.fields.text);
       }
       out.ExpectEnd(true);
     }},
    {"RealTime (*.RT)",
     [](OutputLines& out, const InputCues& cues, double rate) {
       out.Skip(7);
       for (const InputCue& cue : cues) {
         out.Expect("<Time begin=\"" + Clock(cue.start_frame, rate, ClockStyle::kSsa) + "\" end=\"" +
                    Clock(cue.end_frame, rate, ClockStyle::kSsa) + "\" /><clear/> " + Marked(cue, "srt"));
       }
       out.ExpectEnd(true);
     }},
    {"Sami (*.SMI)",
     [](OutputLines& out, const InputCues& cues, double rate) {
       out.Skip(12);
       for (const InputCue& cue : cues) {
         out.Expect("   <SYNC START=" + std::to_string(CountMilliseconds(CueTime::Frame(cue.start_frame, rate), rate)) +
                    ">");
         out.Expect("      <P>" + Marked(cue, "smi"));
         out.Expect("   <SYNC START=" + std::to_string(CountMilliseconds(CueTime::Frame(cue.end_frame, rate), rate)) +
                    ">");
         out.Expect("      <P>&nbsp;");
       }
       out.Expect("</BODY>");
       out.Expect("</SAMI>");
       out.ExpectEnd(false);
     }},
    {"SonicDVD (*.SUB)",
     [](OutputLines& out, const InputCues& cues, double rate) {
       for (std::size_t index = 0; index < cues.size(); ++index) {
         const InputCue& cue = cues[index];
         out.Expect(FourDigitsAtLeast(index + 1) + "  " + Clock(cue.start_frame, rate, ClockStyle::kColons) +
                    "  " + Clock(cue.end_frame, rate, ClockStyle::kColons) + "  " + cue.lines.first_line);
         if (!cue.lines.second_line.empty()) out.Expect(cue.lines.second_line);
         if (index + 1 < cues.size()) out.Expect("");
       }
       out.ExpectEnd(true);
     }},
    {"SubRip (*.SRT)",
     [](OutputLines& out, const InputCues& cues, double rate) {
       for (std::size_t index = 0; index < cues.size(); ++index) {
         const InputCue& cue = cues[index];
         out.Expect(std::to_string(index + 1));
         out.Expect(Clock(cue.start_frame, rate, ClockStyle::kSrt) + " --> " +
                    Clock(cue.end_frame, rate, ClockStyle::kSrt));
         ExpectDisplayLines(out, cue);
         out.Expect("");
       }
       out.ExpectEnd(true);
     }},
    {"SubStation Alpha (*.SSA)",
     [](OutputLines& out, const InputCues& cues, double rate) {
       out.Skip(4);
       for (const InputCue& cue : cues) {
         out.Expect("Dialogue: Marked=0," + Clock(cue.start_frame, rate, ClockStyle::kSsa) + "," +
                    Clock(cue.end_frame, rate, ClockStyle::kSsa) + ",Default,NTP,0000,0000,0000,!Effect," +
                    Marked(cue, "ssa"));
       }
       out.ExpectEnd(true);
     }},
    {"SubViewer 1.0 (*.SUB)",
     [](OutputLines& out, const InputCues& cues, double rate) {
       out.Skip(16);
       for (const InputCue& cue : cues) {
         out.Expect("[" + Clock(cue.start_frame, rate, ClockStyle::kPsb) + "]");
         out.Expect(cue.fields.text);
         out.Expect("[" + Clock(cue.end_frame, rate, ClockStyle::kPsb) + "]");
         out.Expect("");
       }
       out.Expect("[end]");
       out.Expect("******** END SCRIPT ********");
       out.ExpectEnd(true);
     }},
    {"SubViewer 2.0 (*.SUB)",
     [](OutputLines& out, const InputCues& cues, double rate) {
       out.Skip(12);
       for (std::size_t index = 0; index < cues.size(); ++index) {
         const InputCue& cue = cues[index];
         out.Expect(Clock(cue.start_frame, rate, ClockStyle::kSub) + "," + Clock(cue.end_frame, rate, ClockStyle::kSub));
         out.Expect(Marked(cue, "sub"));
         if (index + 1 < cues.size()) out.Expect("");
       }
       out.ExpectEnd(true);
     }},
    {"TMPlayer (*.TXT)",
     [](OutputLines& out, const InputCues& cues, double rate) {
       for (const InputCue& cue : cues) {
         out.Expect(Clock(cue.start_frame, rate, ClockStyle::kTxt) + "=" + cue.fields.text);
         out.Expect(Clock(cue.end_frame, rate, ClockStyle::kTxt) + "=");
       }
       out.ExpectEnd(true);
     }},
    {"TurboTitler (*.TTS)",
     [](OutputLines& out, const InputCues& cues, double rate) {
       for (const InputCue& cue : cues) {
         out.Expect(Clock(cue.start_frame, rate, ClockStyle::kSsa) + "," + Clock(cue.end_frame, rate, ClockStyle::kSsa) +
                    ",NTP " + cue.fields.text);
       }
       out.ExpectEnd(true);
     }},
    {"Viplay Subtitle File (*.VSF)",
     [](OutputLines& out, const InputCues& cues, double rate) {
       out.Skip(1);
       for (const InputCue& cue : cues) {
         out.Expect(Clock(cue.start_frame, rate, ClockStyle::kVsf) + "-" + Clock(cue.end_frame, rate, ClockStyle::kVsf) +
                    "=" + cue.fields.text);
       }
       out.ExpectEnd(true);
     }},
    {"ZeRog (*.ZEG)",
     [](OutputLines& out, const InputCues& cues, double rate) {
       out.Skip(2);
       for (const InputCue& cue : cues) {
         out.Expect("E 1 " + Clock(cue.start_frame, rate, ClockStyle::kSsa) + " " +
                    Clock(cue.end_frame, rate, ClockStyle::kSsa) + " Default NTP " + Marked(cue, "zeg"));
       }
       out.ExpectEnd(true);
     }},
    {"Jaco Sub 2.7+ (*.JSS)",
     [](OutputLines& out, const InputCues& cues, double rate) {
       out.Skip(34);
       for (const InputCue& cue : cues) {
         out.Expect(Clock(cue.start_frame, rate, ClockStyle::kSsa) + " " + Clock(cue.end_frame, rate, ClockStyle::kSsa) +
                    " {NTP} " + Marked(cue, "ssa"));
       }
       out.ExpectEnd(true);
     }},
    {"SubSonic (*.SUB)",
     [](OutputLines& out, const InputCues& cues, double rate) {
       // N to 2N lines: the clear line goes only where the cue ends in the span it starts in.
       for (const InputCue& cue : cues) {
         out.Expect("1 " + Seconds(cue.start_frame, rate, SecondsStyle::kSub) + " \\ ~:\\" + Joined(cue));
         const std::string clear_line = "1 " + Seconds(cue.end_frame, rate, SecondsStyle::kSub);
         if (cue.start_frame == cue.end_frame) {
           out.Expect(clear_line);
         } else {
           out.TakeIf(clear_line);
         }
       }
       out.ExpectEnd(true);
     }},
    {"MPlayer2 (*.MPL)",
     [](OutputLines& out, const InputCues& cues, double rate) {
       for (const InputCue& cue : cues) {
         out.Expect("[" + Seconds(cue.start_frame, rate, SecondsStyle::kMpl) + "][" +
                    Seconds(cue.end_frame, rate, SecondsStyle::kMpl) + "]" + cue.fields.text);
       }
       out.ExpectEnd(true);
     }},
    {"DKS Subtitle Format (*.DKS)",
     [](OutputLines& out, const InputCues& cues, double rate) {
       for (const InputCue& cue : cues) {
         out.Expect("[" + Clock(cue.start_frame, rate, ClockStyle::kPsb) + "]" + Marked(cue, "sub"));
         out.Expect("[" + Clock(cue.end_frame, rate, ClockStyle::kPsb) + "]");
       }
       out.ExpectEnd(true);
     }},
    {"MPlayer (*.MPL)",
     [](OutputLines& out, const InputCues& cues, double) {
       for (const InputCue& cue : cues) {
         out.Expect(cue.fields.start_frame_text + "," + cue.fields.end_frame_text + ",0," +
                    cue.fields.text);
       }
       out.ExpectEnd(true);
     }},
    {"IAuthor Script (*.TXT)",
     [](OutputLines& out, const InputCues& cues, double rate) {
       // 17 lines per page, each followed by an empty line.
       for (std::size_t index = 0; index < cues.size(); ++index) {
         const InputCue& cue = cues[index];
         const std::string start = Seconds(cue.start_frame, rate, SecondsStyle::kSub);
         out.Expect("BMPFILE: " + Joined(cue));
         out.Expect("");
         out.Expect("STARTTIME: " + start);
         out.Expect("");
         for (int line = 3; line <= 10; ++line) {
           out.ExpectPrefix("TIME: " + start + " SETCOLOR ");
           out.Expect("");
         }
         out.Expect("TIME: " + start + " region " + IAuthorRegion(cue));
         out.Expect("");
         for (int line = 12; line <= 13; ++line) {
           out.ExpectPrefix("TIME: " + start + " SETBLEND ");
           out.Expect("");
         }
         out.Expect("TIME: " + start + " FIELDINDEX 0, 1");
         out.Expect("");
         out.Expect("TIME: " + start + " ENABLE_OGT");
         out.Expect("");
         out.Expect("TIME: " + Seconds(cue.end_frame, rate, SecondsStyle::kSub) + " DISABLE_OGT");
         out.Expect("");
         out.Expect("***************** Page #" + std::to_string(index + 1) +
                    " Finished *******************");
         out.Expect("");
       }
       out.ExpectEnd(true);
     }},
};

const WriterStructure& StructureOf(std::string_view label) {
  for (const WriterStructure& structure : kStructures) {
    if (structure.label == label) return structure;
  }
  Fail("every writer of the format table has its structure checked", label);
}

struct CheckedWriter {
  const Format* format;
  const WriterStructure* structure;
};

std::vector<CheckedWriter> CheckedWriters() {
  std::vector<CheckedWriter> writers;
  for (const Format* listed : MenuFormats()) {
    const Format& format = *listed;
    if (format.needs_template) continue;
    Require(format.write != nullptr, "every writer of the format table is built",
            [&] { return std::string(format.label); });
    writers.push_back({&format, &StructureOf(format.label)});
  }
  return writers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<CheckedWriter> writers = CheckedWriters();
  static const std::string input_path = ScratchFile("input.sub");
  static const std::string output_base = ScratchFile("output");
  if (size == 0) return 0;
  // One writer per run keeps runs fast; the first byte picks it and the frame rate.
  const CheckedWriter& writer = writers[data[0] % writers.size()];
  const double rate = kRates[data[0] / writers.size() % std::size(kRates)];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  WriteScratchFile(input_path, bytes);

  const std::string output_path = output_base + std::string(writer.format->extension);
  unlink(output_path.c_str());
  ConvertTo(*writer.format, InputFile(input_path), ShortString(output_base), {rate});
  OutputLines out(writer.format->label, ReadScratchFile(output_path),
                  bytes.starts_with(kByteOrderMark));
  writer.structure->check(out, CuesOf(bytes), rate);
  Require(ReadScratchFile(input_path) == bytes, "the writer leaves the input as it was");

  return 0;
}
