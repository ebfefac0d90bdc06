#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <vector>

#include "formats/formats.h"

namespace {

std::vector<std::string_view> NamesOf(FormatRegistry formats) {
  std::vector<std::string_view> names;
  for (const Format* format : formats) names.push_back(format->name);
  return names;
}

// Scripts choose the menu's entries by number: its order is fixed.
TEST(FormatRegistry, TheMenuListsItsEntriesInTheirFixedOrder) {
  const std::vector<std::string_view> menu = {
      "dvdsubtitle", "macsub",   "pjs", "psb",      "rt",  "smi",      "sonicdvd", "srt",
      "ssa",         "subviewer1", "subviewer2", "tmplayer", "tts", "vsf", "zeg", "jss",
      "subsonic",    "mpl2",     "dks", "mplayer",  "iauthor", "custom"};
  EXPECT_EQ(NamesOf(MenuFormats()), menu);
  int number = 0;
  for (const Format* format : MenuFormats()) EXPECT_EQ(format->menu_number, ++number);
}

TEST(FormatRegistry, ListsTheMenuThenTheFormatsOnlyBatchModeOffers) {
  std::vector<std::string_view> listed = NamesOf(MenuFormats());
  for (const std::string_view name :
       {"microdvd", "vtt", "ass", "sbv", "ttml", "lrc", "scc", "ebustl", "spruce"}) {
    listed.push_back(name);
  }
  EXPECT_EQ(NamesOf(ListedFormats()), listed);
}

TEST(FormatRegistry, ReadsEveryFormatButTheTwoWrittenOnly) {
  EXPECT_EQ(NamesOf(ReadFormats()),
            (std::vector<std::string_view>{
                "microdvd", "srt", "smi", "mpl2", "tmplayer", "dks", "subviewer1", "subviewer2",
                "psb", "rt", "vtt", "ssa", "ass", "zeg", "dvdsubtitle", "sonicdvd", "tts", "vsf",
                "jss", "subsonic", "macsub", "pjs", "mplayer", "sbv", "ttml", "lrc", "scc", "ebustl",
                "spruce"}));
}

TEST(FormatRegistry, EachFormatHasANameOfItsOwnAWriterAndAReaderWhereRead) {
  std::set<std::string_view> names;
  for (const Format* format : Formats()) {
    EXPECT_TRUE(names.insert(format->name).second) << format->name;
    EXPECT_NE(format->write, nullptr) << format->name;
    EXPECT_EQ(FindFormat(format->name), format);
    if (format->Reads()) {
      EXPECT_NE(format->open, nullptr) << format->name;
    }
  }
}

}  // namespace
