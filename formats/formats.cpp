#include "formats/formats.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "common/ascii_case.h"
#include "formats/custom/custom_format.h"
#include "formats/dks.h"
#include "formats/dvd_subtitle.h"
#include "formats/ebu_stl/ebu_stl.h"
#include "formats/iauthor.h"
#include "formats/jaco_sub.h"
#include "formats/lrc.h"
#include "formats/macsub.h"
#include "formats/microdvd/microdvd.h"
#include "formats/mpl2.h"
#include "formats/mplayer.h"
#include "formats/pjs.h"
#include "formats/powerdivx.h"
#include "formats/realtime.h"
#include "formats/sami.h"
#include "formats/sbv.h"
#include "formats/scc/scc.h"
#include "formats/sonic_dvd.h"
#include "formats/spruce.h"
#include "formats/subrip/subrip.h"
#include "formats/subsonic.h"
#include "formats/substation/substation_alpha.h"
#include "formats/substation/substation_scripts.h"
#include "formats/subviewer1.h"
#include "formats/subviewer2.h"
#include "formats/tmplayer.h"
#include "formats/ttml/ttml.h"
#include "formats/turbotitler.h"
#include "formats/viplay.h"
#include "formats/webvtt/webvtt.h"
#include "formats/zerog.h"

namespace {

// One line per format, in the order detection tries them and --from lists
// them: MicroDVD, the dialogue's input, first, then the formats whose
// readers came first. The menu and the format list take the order of the
// menu numbers, then the formats only batch mode offers in this order.
constexpr const Format* kFormats[] = {
    &kMicroDvdFormat,
    &kSubRipFormat,
    &kSamiFormat,
    &kMPlayer2Format,
    &kTmPlayerFormat,
    &kDksFormat,
    &kSubViewer1Format,
    &kSubViewer2Format,
    &kPowerDivxFormat,
    &kRealTimeFormat,
    &kWebVttFormat,
    &kSubStationAlphaFormat,
    &kAdvancedSubStationAlphaFormat,
    &kZeRogFormat,
    &kDvdSubtitleFormat,
    &kSonicDvdFormat,
    &kTurboTitlerFormat,
    &kViplayFormat,
    &kJacoSubFormat,
    &kSubSonicFormat,
    &kMacSubFormat,
    &kPjsFormat,
    &kMPlayerFormat,
    &kIAuthorScriptFormat,
    &kCustomFormat,
    &kSbvFormat,
    &kTtmlFormat,
    &kLrcFormat,
    &kSccFormat,
    &kEbuStlFormat,
    &kSpruceFormat,
};

// Enough of the start for every probe: a few records.
constexpr std::size_t kProbeBytes = 4096;

std::vector<const Format*> MenuOf(FormatRegistry registry) {
  std::vector<const Format*> menu;
  std::ranges::copy_if(registry, std::back_inserter(menu),
                       [](const Format* format) { return format->menu_number != kNotInMenu; });
  std::ranges::sort(menu, {}, &Format::menu_number);
  return menu;
}

std::vector<const Format*> ListedOf(FormatRegistry registry) {
  std::vector<const Format*> listed = MenuOf(registry);
  std::ranges::copy_if(registry, std::back_inserter(listed),
                       [](const Format* format) { return format->menu_number == kNotInMenu; });
  return listed;
}

std::vector<const Format*> ReadOf(FormatRegistry registry) {
  std::vector<const Format*> read;
  std::ranges::copy_if(registry, std::back_inserter(read), &Format::Reads);
  return read;
}

}  // namespace

FormatRegistry Formats() { return kFormats; }

FormatRegistry MenuFormats() {
  static const std::vector<const Format*> menu = MenuOf(kFormats);
  return menu;
}

FormatRegistry ListedFormats() {
  static const std::vector<const Format*> listed = ListedOf(kFormats);
  return listed;
}

FormatRegistry ReadFormats() {
  static const std::vector<const Format*> read = ReadOf(kFormats);
  return read;
}

const Format* FindFormat(std::string_view name, FormatRegistry registry) {
  for (const Format* format : registry) {
    if (EqualsIgnoringCase(name, format->name)) return format;
  }
  return nullptr;
}

const Format* DetectFormat(const InputFile& input, FormatRegistry registry) {
  std::string start(kProbeBytes, '\0');
  std::size_t length = 0;
  while (length < start.size()) {
    const std::size_t read = input.ReadAt(start.data() + length, start.size() - length, length);
    if (read == 0) break;
    length += read;
  }
  start.resize(length);
  return DetectFormatOfStart(start, registry);
}

const Format* DetectFormatOfStart(std::string_view start, FormatRegistry registry) {
  start = start.substr(0, kProbeBytes);
  const Format* best = nullptr;
  int best_score = 0;
  // Formats that share a probe (SubStation Alpha and the v4+ scripts) ask it once.
  std::vector<std::pair<ProbeEntry, int>> asked;
  for (const Format* format : registry) {
    if (!format->Reads()) continue;
    const auto earlier = std::ranges::find(asked, format->probe, &std::pair<ProbeEntry, int>::first);
    const int score = earlier != asked.end() ? earlier->second : format->probe(start);
    if (earlier == asked.end()) asked.emplace_back(format->probe, score);
    if (score > best_score) {
      best = format;
      best_score = score;
    }
  }
  return best;
}
