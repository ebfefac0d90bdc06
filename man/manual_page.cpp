// Writes the manual page: its template with the format lists printed from the
// format registry, so that a new format needs no edit of the page.
//   rivlet_manual_page TEMPLATE OUTPUT
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/formats.h"

namespace {

// "a, b and c" in bold, one roff request a name.
std::string BoldList(const std::vector<std::string_view>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i + 2 < names.size()) {
      text += ".BR " + std::string(names[i]) + " ,\n";
    } else {
      text += ".B " + std::string(names[i]) + "\n";
      if (i + 2 == names.size()) text += "and\n";
    }
  }
  return text;
}

std::string WrittenNamesNeeding(FrameRateNeed need) {
  std::vector<std::string_view> names;
  for (const Format* format : ListedFormats()) {
    if (format->frame_rate == need) names.push_back(format->name);
  }
  return BoldList(names);
}

// The FORMATS section's entries, one for each format in the order of --list-formats.
std::string FormatEntries() {
  std::string text;
  for (const Format* format : ListedFormats()) {
    text += ".TP\n";
    if (format->menu_number == kNotInMenu) {
      text += ".B " + std::string(format->name) + "\n";
    } else {
      text += ".BR " + std::string(format->name) + " \" (" + std::to_string(format->menu_number) +
              ")\"\n";
    }
    text += std::string(format->label) + ", written to \\fIBASE\\fP" +
            std::string(format->extension) + "\n";
  }
  return text;
}

// The names --from takes, comma-separated, in lines of at most 66 characters.
std::string ReadNames() {
  constexpr std::size_t kWidth = 66;
  std::string text;
  std::string line;
  const FormatRegistry formats = ReadFormats();
  for (std::size_t i = 0; i < formats.size(); ++i) {
    const std::string name = std::string(formats[i]->name) + (i + 1 < formats.size() ? "," : "");
    if (!line.empty() && line.size() + 1 + name.size() > kWidth) {
      text += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + name;
  }
  return text + line + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: rivlet_manual_page TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ofstream out(argv[2], std::ios::binary);
  // Each marker line of the template stands for what is printed in its place.
  const std::pair<std::string_view, std::string> lists[] = {
      {".\\\" formats: the entries", FormatEntries()},
      {".\\\" formats: the names read", ReadNames()},
      {".\\\" formats: those that copy frame numbers", WrittenNamesNeeding(FrameRateNeed::kNever)},
      {".\\\" formats: those that need a rate for clock times only",
       WrittenNamesNeeding(FrameRateNeed::kForClockTimes)},
  };
  std::string line;
  while (std::getline(in, line)) {
    bool replaced = false;
    for (const auto& [marker, list] : lists) {
      if (line == marker) {
        out << list;
        replaced = true;
      }
    }
    if (!replaced) out << line << '\n';
  }
  out.close();
  if (!in.eof() || !out) {
    std::cerr << "rivlet_manual_page: cannot write " << argv[2] << " from " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
