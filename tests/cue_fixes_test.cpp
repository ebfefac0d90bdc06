#include <gtest/gtest.h>

#include <rivlet/rivlet.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/cue.h"
#include "platform/diagnostics.h"
#include "stages/last_cue_marking.h"
#include "stages/line_breaking.h"
#include "stages/merge_same.h"
#include "stages/remove_hearing_impaired.h"
#include "stages/retime.h"
#include "stages/timing_fixes.h"
#include "stages/visible_text.h"

namespace {

// The cues of a table handed to a stage: "1000-2000 first line|second line",
// times in milliseconds, or "f25-f50 ..." for frames at 25 per second.
class TableCues final : public CueReader {
 public:
  explicit TableCues(const std::vector<std::string>& cues) {
    for (const std::string& written : cues) {
      const std::size_t space = written.find(' ');
      const std::string times = written.substr(0, space);
      const std::size_t dash = times.find('-');
      Cue cue;
      cue.start = TimeOf(times.substr(0, dash));
      cue.end = TimeOf(times.substr(dash + 1));
      texts_.push_back(space == std::string::npos ? "" : written.substr(space + 1));
      std::vector<std::string_view>& lines = lines_.emplace_back();
      std::string_view text = texts_.back();
      for (std::size_t bar; (bar = text.find('|')) != std::string_view::npos;) {
        lines.push_back(text.substr(0, bar));
        text.remove_prefix(bar + 1);
      }
      lines.push_back(text);
      cue.lines = lines;
      cues_.push_back(cue);
    }
    if (!cues_.empty()) cues_.back().is_last = true;
  }
  const Cue* Next() override {
    if (given_ == cues_.size()) return nullptr;
    // What a stage was given before is gone, as a reader's is.
    if (given_ > 0) cues_[given_ - 1].lines = {};
    return &cues_[given_++];
  }

 private:
  static CueTime TimeOf(const std::string& text) {
    if (text.starts_with('f')) return CueTime::Frame(std::stoi(text.substr(1)), 25);
    return CueTime::Milliseconds(std::stoll(text));
  }
  std::deque<std::string> texts_;
  std::deque<std::vector<std::string_view>> lines_;
  std::vector<Cue> cues_;
  std::size_t given_ = 0;
};

class Warnings final : public Diagnostics {
 public:
  void Warn(std::string_view message) override { told.emplace_back(message); }
  std::vector<std::string> told;
};

std::string TimeText(CueTime time) { return std::to_string(time.MillisecondCount()); }

// What a stage gives, as the tables write cues, in milliseconds; the
// last cue marked with " (last)".
std::vector<std::string> Given(CueReader& stage) {
  std::vector<std::string> cues;
  while (const Cue* cue = stage.Next()) {
    std::string written = TimeText(cue->start) + "-" + TimeText(cue->end);
    for (std::size_t line = 0; line < cue->lines.size(); ++line) {
      written += line == 0 ? " " : "|";
      written += cue->lines[line];
    }
    if (cue->is_last) written += " (last)";
    cues.push_back(written);
  }
  return cues;
}

struct StageCase {
  std::string name;
  std::vector<std::string> input;
  std::vector<std::string> expected;
};

void ExpectStageGives(const std::vector<StageCase>& cases,
                      const std::function<std::unique_ptr<CueReader>(CueReader&)>& make_stage) {
  for (const StageCase& c : cases) {
    TableCues source(c.input);
    const std::unique_ptr<CueReader> stage = make_stage(source);
    EXPECT_EQ(Given(*stage), c.expected) << c.name;
  }
}

StageSettings Fixes(const std::function<void(StageSettings&)>& set) {
  StageSettings settings;
  set(settings);
  return settings;
}

// --remove-hi as the conversion runs it alone: the last cue marked after it.
class RemovalThenMarking final : public CueReader {
 public:
  explicit RemovalThenMarking(CueReader& source) : removal_(source), marking_(removal_) {}
  const Cue* Next() override { return marking_.Next(); }

 private:
  RemoveHearingImpaired removal_;
  LastCueMarking marking_;
};

}  // namespace

TEST(RetimeStage, MapsEveryTimeOnTheLineAndKeepsFramesWithTheirMove) {
  // --change-fps 25:23.976 scales by 25/23.976; --sync 1=2,3=6 doubles and
  // moves; a time mapped below zero is zero.
  ExpectStageGives(
      {{"scale", {"10000-20000 a"}, {"10427-20854 a (last)"}}},
      [](CueReader& source) {
        return std::make_unique<Retime>(source, TimeMapping{0, 0, 25.0 / 23.976});
      });
  ExpectStageGives({{"two points", {"1000-3000 a", "0-500 b"}, {"2000-6000 a", "0-1000 b (last)"}}},
                   [](CueReader& source) {
                     return std::make_unique<Retime>(source, TimeMapping{1000, 2000, 2.0});
                   });
  TableCues frames({"f25-f50 a"});
  Retime retimed(frames, TimeMapping{0, 500, 1.0});
  const Cue* cue = retimed.Next();
  ASSERT_NE(cue, nullptr);
  EXPECT_TRUE(cue->start.IsFrame());
  EXPECT_EQ(cue->start.FrameNumber(), 25);
  EXPECT_EQ(cue->start.FrameShift(), 500);
  EXPECT_EQ(cue->start.MillisecondCount(), 1500);
  EXPECT_FALSE(cue->start.FrameHolds());
}

TEST(TimingFixesStage, EndsEachCueAsItsOptionsAskWithinTheNextCue) {
  const auto stage_of = [](StageSettings settings) {
    return [settings](CueReader& source) {
      return std::make_unique<TimingFixes>(source, settings, nullptr);
    };
  };
  ExpectStageGives(
      {{"overlap ends at the next start less the gap",
        {"0-1500 a", "1000-2000 b", "1950-3000 c"},
        {"0-900 a", "1000-1850 b", "1950-3000 c (last)"}},
       {"a gap already wide enough stays", {"0-500 a", "1000-2000 b"}, {"0-500 a", "1000-2000 b (last)"}},
       {"a gap wider than the cue leaves a millisecond", {"0-500 a", "50-900 b"},
        {"0-1 a", "50-900 b (last)"}},
       {"a next cue at or before the start changes neither", {"1000-3000 a", "1000-2000 b", "500-600 c"},
        {"1000-3000 a", "1000-2000 b", "500-600 c (last)"}}},
      stage_of(Fixes([](StageSettings& s) {
        s.fix_overlaps = true;
        s.min_gap_milliseconds = 100;
      })));
  ExpectStageGives(
      {{"lengthened to the minimum, short of the next cue less the gap",
        {"0-200 a", "700-800 b", "5000-5100 c"},
        {"0-600 a", "700-1700 b", "5000-6000 c (last)"}},
       {"a long cue stays", {"0-3000 a"}, {"0-3000 a (last)"}},
       {"out of order: not lengthened", {"1000-1200 a", "500-600 b"}, {"1000-1200 a", "500-1500 b (last)"}}},
      stage_of(Fixes([](StageSettings& s) {
        s.min_duration_milliseconds = 1000;
        s.min_gap_milliseconds = 100;
      })));
  // 12 characters at 4 a second: 3 s; markup and breaks are not counted,
  // code points are, spaces too; never past --max-duration.
  ExpectStageGives(
      {{"read too fast", {"0-1000 <i>abc</i> de|ghi jk"}, {"0-3000 <i>abc</i> de|ghi jk (last)"}},
       {"code points", {"0-1000 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"}, {"0-1000 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 (last)"}},
       {"within the next cue", {"0-1000 abcdefghijkl", "2000-2500 b"}, {"0-2000 abcdefghijkl", "2000-2500 b (last)"}},
       {"within the longest", {"0-1000 abcdefghijklmnopqrstuvwx"}, {"0-5000 abcdefghijklmnopqrstuvwx (last)"}}},
      stage_of(Fixes([](StageSettings& s) {
        s.max_characters_per_second = 4;
        s.max_duration_milliseconds = 5000;
      })));
  // A rate of next to nothing lengthens the last cue as far as it goes, not
  // past what a time holds.
  ExpectStageGives({{"next to no characters a second", {"0-1000 ab", "2000-2500 b"},
                     {"0-2000 ab", "2000-9007199254742992 b (last)"}}},
                   stage_of(Fixes([](StageSettings& s) { s.max_characters_per_second = 1e-300; })));
  ExpectStageGives({{"shortened to the longest", {"0-9000 a", "9500-9600 b"}, {"0-4000 a", "9500-9600 b (last)"}}},
                   stage_of(Fixes([](StageSettings& s) { s.max_duration_milliseconds = 4000; })));
}

// A pair out of order is told, once for each pair; a frame time moved keeps
// its frame and carries the move.
TEST(TimingFixesStage, WarnsOfEachPairOutOfOrderAndMovesFrameTimesByTheirShift) {
  TableCues source({"f0-f50 a", "f25-f100 b", "f10-f20 c"});
  Warnings warnings;
  TimingFixes stage(source, Fixes([](StageSettings& s) { s.fix_overlaps = true; }), &warnings);
  const Cue* first = stage.Next();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->end.FrameNumber(), 50);
  EXPECT_EQ(first->end.FrameShift(), -1000);
  EXPECT_EQ(Given(stage), (std::vector<std::string>{"1000-4000 b", "400-800 c (last)"}));
  EXPECT_EQ(warnings.told,
            (std::vector<std::string>{"cues 2 and 3: the second starts at or before the first; "
                                      "--fix-overlaps leaves both as they are"}));
}

// A cue that no fix changes is still marked the last where the cues after it
// were dropped before the fixes.
TEST(TimingFixesStage, MarksTheLastCueWhereTheCuesAfterItWereDropped) {
  TableCues source({"0-1000 a", "2000-3000 [door slams]"});
  RemoveHearingImpaired removal(source);
  TimingFixes stage(removal, Fixes([](StageSettings& s) { s.fix_overlaps = true; }), nullptr);
  EXPECT_EQ(Given(stage), (std::vector<std::string>{"0-1000 a (last)"}));
}

TEST(MergeSameStage, MergesRepeatsWithinTheGap) {
  ExpectStageGives(
      {{"three repeats", {"0-1000 a|b", "1050-2000 a|b", "2100-3000 a|b", "3000-4000 c"},
        {"0-3000 a|b", "3000-4000 c (last)"}},
       {"a gap too wide", {"0-1000 a", "1101-2000 a"}, {"0-1000 a", "1101-2000 a (last)"}},
       {"the breaks count", {"0-1000 a|b", "1000-2000 a b"}, {"0-1000 a|b", "1000-2000 a b (last)"}},
       {"the markup counts", {"0-1000 <i>a</i>", "1000-2000 a"}, {"0-1000 <i>a</i>", "1000-2000 a (last)"}},
       {"the last merged is the last", {"0-1000 a", "1000-2000 a"}, {"0-2000 a (last)"}}},
      [](CueReader& source) { return std::make_unique<MergeSame>(source, 100); });
}

// The cue held ahead keeps every byte of lines of any length, after its
// source has let them go.
TEST(MergeSameStage, KeepsTheLinesOfTheCueAheadWhole) {
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_+";
  std::vector<std::string> cues;
  for (std::size_t length = 0; length <= text.size(); ++length) {
    const std::string time = std::to_string(length * 1000);
    cues.push_back(time + "-" + time + " " + text.substr(0, length) + "|" +
                   text.substr(text.size() - length));
  }
  std::vector<std::string> given = cues;
  given.back() += " (last)";
  TableCues source(cues);
  MergeSame stage(source, 100);
  EXPECT_EQ(Given(stage), given);
}

TEST(RemoveHearingImpairedStage, TakesOutWhatIsForTheHearingImpaired) {
  ExpectStageGives(
      {{"brackets and parentheses", {"0-1 [door slams] Hello (sighs) there"}, {"0-1 Hello there (last)"}},
       {"a span across lines", {"0-1 Hi [long|noise] you"}, {"0-1 Hi|you (last)"}},
       {"an unclosed bracket stays", {"0-1 Hi [there"}, {"0-1 Hi [there (last)"}},
       {"speaker labels", {"0-1 JOHN: Hi|- MAN 2: Yes|- DR. O'NEIL-SMITH: No"},
        {"0-1 Hi|- Yes|- No (last)"}},
       {"no label in lower case nor of one letter", {"0-1 Note: this|A: b|10:30 now"},
        {"0-1 Note: this|A: b|10:30 now (last)"}},
       {"music lines go, text between signs stays",
        {"0-1 \xE2\x99\xAA|\xE2\x99\xAA la la \xE2\x99\xAA|# \xE2\x99\xAB"},
        {"0-1 \xE2\x99\xAA la la \xE2\x99\xAA (last)"}},
       {"one line of a dialogue left loses its dash", {"0-1 - [laughs]|- Yes, sir."},
        {"0-1 Yes, sir. (last)"}},
       {"an empty cue goes, and the one before is the last", {"0-1 a", "2-3 (laughs)", "4-5 [MUSIC]"},
        {"0-1 a (last)"}},
       {"untouched lines keep their spaces", {"0-1  two  spaces|[x] b"}, {"0-1  two  spaces|b (last)"}}},
      [](CueReader& source) { return std::make_unique<RemovalThenMarking>(source); });
}

// What is taken out is found wherever it stands in a long line, each of the
// bytes it may start with at every place in a word of eight bytes and after.
TEST(RemoveHearingImpairedStage, FindsWhatGoesAnywhereInALine) {
  const std::string words = "ab cdefghijklmnopqrstu";
  for (std::size_t before = 0; before < 20; ++before) {
    // Brackets anywhere; a label or a music sign after blanks alone.
    for (const std::string& line :
         {words.substr(0, before) + "[x]", words.substr(0, before) + "(x)",
          std::string(before, ' ') + "AB: " + words, std::string(before, ' ') + "\xE2\x99\xAA"}) {
      TableCues source({"0-1 " + line + "|" + words});
      RemoveHearingImpaired stage(source);
      const std::vector<std::string> given = Given(stage);
      ASSERT_EQ(given.size(), 1U) << line;
      EXPECT_NE(given[0], "0-1 " + line + "|" + words + " (last)") << line;
    }
  }
}

// The wide test for what --remove-hi may take out answers as the plain one,
// in texts of every length with each byte it looks for, a byte near one, or
// none, at every place, alone or with another.
TEST(RemoveHearingImpairedStage, TheWideTestOfALineAgreesWithThePlainOne) {
  const char bytes[] = {'[', '(', ':', '#', '\xE2', 'Z', ']', ')', '\xE3', '\x80', ' ', 'a'};
  for (std::size_t length = 0; length <= 50; ++length) {
    for (std::size_t at = 0; at < std::max<std::size_t>(length, 1); ++at) {
      for (const char byte : bytes) {
        for (const char other : bytes) {
          std::string text(length, 'x');
          if (length > 0) text[at] = byte;
          if (length > 0) text[(at * 7 + 3) % length] = other;
          ASSERT_EQ(MayHoldRemoval(text), MayHoldRemovalPlain(text))
              << length << " bytes, " << static_cast<int>(byte) << " at " << at << ", "
              << static_cast<int>(other);
        }
      }
    }
  }
}

TEST(LineBreakingStage, BreaksLongLinesIntoFewEvenLines) {
  ExpectStageGives(
      {{"two even lines", {"0-1 ab cd ef gh ij kl mn op"}, {"0-1 ab cd ef gh|ij kl mn op (last)"}},
       {"the lines of a cue are broken together", {"0-1 one two three four|five six"},
        {"0-1 one two three|four five six (last)"}},
       {"of two equal breaks the shorter upper line", {"0-1 aaa bbb ccc ddd eee"},
        {"0-1 aaa bbb|ccc ddd eee (last)"}},
       {"three lines where two cannot", {"0-1 aaaaaaaa bbbbbbbb cccccccc dddd"},
        {"0-1 aaaaaaaa|bbbbbbbb|cccccccc dddd (last)"}},
       {"a word longer than the line stands alone", {"0-1 a bbbbbbbbbbbbbbbbbbbb c"},
        {"0-1 a|bbbbbbbbbbbbbbbbbbbb|c (last)"}},
       {"short lines stay", {"0-1 short|lines"}, {"0-1 short|lines (last)"}},
       {"dialogue dashes keep their breaks", {"0-1 - Where are you going?|- Home."},
        {"0-1 - Where are|you going?|- Home. (last)"}},
       {"markup is no character and never broken",
        {"0-1 <font color=\"red\">one two</font> three four"},
        {"0-1 <font color=\"red\">one two</font>|three four (last)"}}},
      [](CueReader& source) { return std::make_unique<LineBreaking>(source, 14); });
}

// A line of thousands of words is filled in as few lines, each as long as
// the shortest cap allows, in bounded memory.
TEST(LineBreakingStage, FillsTheLinesOfAVeryLongText) {
  std::string words;
  std::string filled;
  for (int word = 0; word < 3000; ++word) words += word == 0 ? "ab" : " ab";
  for (int line = 0; line < 600; ++line) filled += line == 0 ? "ab ab ab ab ab" : "|ab ab ab ab ab";
  TableCues source({"0-1 " + words});
  LineBreaking stage(source, 14);
  EXPECT_EQ(Given(stage), (std::vector<std::string>{"0-1 " + filled + " (last)"}));
}

// The code points counted eight bytes at a time are those counted one by one,
// wherever in a word of eight the sequences start, end or are cut.
TEST(VisibleText, CountsTheCodePointsOfAnyText) {
  const auto one_by_one = [](std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
  };
  const std::string pieces[] = {"a", "\u00e9", "\u266a", "\U0001F600", "\x80", "\xff", " "};
  std::string text;
  for (int piece = 0; piece < 400; ++piece) text += pieces[(piece * 5 + piece / 7) % 7];
  for (std::size_t begin = 0; begin < 16; ++begin) {
    for (std::size_t length = 0; begin + length <= text.size(); length += 1 + length / 8) {
      const std::string_view part = std::string_view(text).substr(begin, length);
      ASSERT_EQ(CodePointCount(part), one_by_one(part)) << begin << " " << length;
    }
  }
  EXPECT_EQ(VisibleCharacters("<i>d\u00e9j\u00e0 vu</i> {\\an8}\u266a"), 9U);
}

// A byte that may open markup or is not ASCII is found at every place of a
// line of any length; the bytes next to them in value are characters.
TEST(VisibleText, FindsTheBytesThatAreNoCharacterOfTheirOwn) {
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const char byte : {'<', '{', '\x80', '\xC3', '\xFF'}) {
        std::string line(length, 'x');
        line[at] = byte;
        EXPECT_FALSE(EachByteIsACharacter(line)) << length << " bytes, " << int{byte} << " at " << at;
      }
      for (const char byte : {';', '=', 'z', '|', '\x7F', '\0'}) {
        std::string line(length, 'x');
        line[at] = byte;
        EXPECT_TRUE(EachByteIsACharacter(line)) << length << " bytes, " << int{byte} << " at " << at;
      }
    }
  }
  EXPECT_TRUE(EachByteIsACharacter(""));
}

// The spans of a cue go with their text when text goes or lines break.
TEST(TextStages, SpansFollowTheirText) {
  const std::string_view line = "[x] bold words here";
  const StyleSpan bold{StyleSpan::Kind::kBold, 4, 14, 0, {}};
  const std::span<const StyleSpan> spans(&bold, 1);
  Cue cue;
  cue.start = CueTime::Milliseconds(0);
  cue.end = CueTime::Milliseconds(1);
  cue.lines = std::span<const std::string_view>(&line, 1);
  cue.styles = std::span<const std::span<const StyleSpan>>(&spans, 1);
  cue.is_last = true;
  class OneCue final : public CueReader {
   public:
    explicit OneCue(const Cue& cue) : cue_(cue) {}
    const Cue* Next() override { return std::exchange(given_, true) ? nullptr : &cue_; }

   private:
    const Cue& cue_;
    bool given_ = false;
  } source(cue);
  RemoveHearingImpaired removed(source);
  LineBreaking broken(removed, 6);
  const Cue* given = broken.Next();
  ASSERT_NE(given, nullptr);
  ASSERT_EQ(given->lines.size(), 3u);
  EXPECT_EQ(given->lines[0], "bold");
  EXPECT_EQ(given->lines[1], "words");
  ASSERT_EQ(given->styles.size(), 3u);
  ASSERT_EQ(given->styles[0].size(), 1u);
  EXPECT_EQ(given->styles[0][0].begin, 0u);
  EXPECT_EQ(given->styles[0][0].end, 4u);
  ASSERT_EQ(given->styles[1].size(), 1u);
  EXPECT_EQ(given->styles[1][0].end, 5u);
  EXPECT_TRUE(given->styles[2].empty());
}

namespace {

std::string Converted(const std::string& input, const rivlet::Options& options) {
  std::string output;
  rivlet::convert(rivlet::Input::text(input), rivlet::Output::text(output), options);
  return output;
}

rivlet::Options SubRipWith(const std::vector<std::pair<std::string, std::string>>& settings) {
  rivlet::Options options;
  options.format = "srt";
  for (const auto& [name, value] : settings) rivlet::set_option(options, name, value);
  return options;
}

}  // namespace

// --sync with two points and its inverse give the times back.
TEST(StageOptions, SyncAndItsInverseGiveTheTimesBack) {
  const std::string input =
      "1\r\n00:00:01,000 --> 00:00:02,500\r\na\r\n\r\n"
      "2\r\n00:10:00,123 --> 00:10:03,457\r\nb\r\n\r\n";
  const std::string there = Converted(input, SubRipWith({{"sync", "1=3.5,600=660"}}));
  EXPECT_NE(there, input);
  EXPECT_EQ(Converted(there, SubRipWith({{"sync", "3.5=1,660=600"}})), input);
}

// The stages run in one order whatever the order of the options: the labels
// go before repeats merge, the merged cue is broken, then the overlap is
// fixed before the cue is lengthened.
TEST(StageOptions, RunInTheirOrder) {
  const std::string input =
      "1\n00:00:01,000 --> 00:00:02,000\nJOHN: one two three four\n\n"
      "2\n00:00:02,000 --> 00:00:02,100\none two three four\n\n"
      "3\n00:00:02,050 --> 00:00:05,000\nnext\n";
  const rivlet::Options options =
      SubRipWith({{"min-duration", "3"}, {"fix-overlaps", ""}, {"max-line-length", "10"},
                  {"merge-same", ""}, {"remove-hi", ""}, {"min-gap", "0.05"}});
  EXPECT_EQ(Converted(input, options),
            "1\r\n00:00:01,000 --> 00:00:02,000\r\none two\r\nthree four\r\n\r\n"
            "2\r\n00:00:02,050 --> 00:00:05,050\r\nnext\r\n\r\n");
}
