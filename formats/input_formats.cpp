#include "formats/input_format.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "input/dvd_subtitle_reader.h"
#include "input/jaco_sub_reader.h"
#include "input/macsub_reader.h"
#include "input/microdvd.h"
#include "input/microdvd_reader.h"
#include "input/mplayer_reader.h"
#include "input/pjs_reader.h"
#include "input/sonic_dvd_reader.h"
#include "input/subrip_reader.h"
#include "input/dks_reader.h"
#include "input/mpl2_reader.h"
#include "input/powerdivx_reader.h"
#include "input/realtime_reader.h"
#include "input/sami_reader.h"
#include "input/subsonic_reader.h"
#include "input/subviewer1_reader.h"
#include "input/subviewer2_reader.h"
#include "input/tmplayer_reader.h"
#include "input/substation_reader.h"
#include "input/turbotitler_reader.h"
#include "input/viplay_reader.h"
#include "input/webvtt_reader.h"
#include "input/zerog_reader.h"

namespace {

// Enough of the start for every probe: a few records.
constexpr std::size_t kProbeBytes = 4096;

// The first line that is not blank is a cue line or the {1}{1}RATE line. An
// input of blank lines, or of one line of text, is MicroDVD where nothing
// else claims it: the shape test has always let it through (the last line
// may be any text).
int MicroDvdProbeScore(std::string_view start) {
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  while (!start.empty()) {
    const std::size_t stop = start.find_first_of("\r\n");
    const std::string_view line = start.substr(0, stop);
    if (!IsBlankLine(line)) {
      if (IsCueLine(line) || ParseFrameRateLine(line).has_value()) return 100;
      const std::string_view rest =
          stop == std::string_view::npos ? std::string_view() : start.substr(stop);
      return rest.find_first_not_of(" \t\r\n") == std::string_view::npos ? 1 : 0;
    }
    if (stop == std::string_view::npos) break;
    start.remove_prefix(stop + 1);
  }
  return 1;
}

constexpr bool kShapeTested = true;
constexpr bool kNoShapeTest = false;

// Name, label, frames, shape test, probe, reader.
constexpr std::array kInputFormats = {
    InputFormat{"microdvd", "MicroDVD", true, kShapeTested, MicroDvdProbeScore, OpenMicroDvdReader},
    InputFormat{"srt", "SubRip", false, kNoShapeTest, SubRipProbeScore, OpenSubRipReader},
    InputFormat{"smi", "SAMI", false, kNoShapeTest, SamiProbeScore, OpenSamiReader},
    InputFormat{"mpl2", "MPL2", false, kNoShapeTest, Mpl2ProbeScore, OpenMpl2Reader},
    InputFormat{"tmplayer", "TMPlayer", false, kNoShapeTest, TmPlayerProbeScore, OpenTmPlayerReader},
    InputFormat{"dks", "DKS", false, kNoShapeTest, DksProbeScore, OpenDksReader},
    InputFormat{"subviewer1", "SubViewer 1.0", false, kNoShapeTest, SubViewer1ProbeScore, OpenSubViewer1Reader},
    InputFormat{"subviewer2", "SubViewer 2.0", false, kNoShapeTest, SubViewer2ProbeScore, OpenSubViewer2Reader},
    InputFormat{"psb", "PowerDivx", false, kNoShapeTest, PowerDivxProbeScore, OpenPowerDivxReader},
    InputFormat{"rt", "RealTime", false, kNoShapeTest, RealTimeProbeScore, OpenRealTimeReader},
    InputFormat{"vtt", "WebVTT", false, kNoShapeTest, WebVttProbeScore, OpenWebVttReader},
    InputFormat{"ssa", "SubStation Alpha", false, kNoShapeTest, SubStationProbeScore, OpenSubStationReader},
    // One reader reads both script versions; "ass" names it as -f does.
    InputFormat{"ass", "Advanced SubStation Alpha", false, kNoShapeTest, SubStationProbeScore,
                OpenSubStationReader},
    InputFormat{"zeg", "ZeRog", false, kNoShapeTest, ZeRogProbeScore, OpenZeRogReader},
    InputFormat{"dvdsubtitle", "DVDSubtitle", false, kNoShapeTest, DvdSubtitleProbeScore, OpenDvdSubtitleReader},
    InputFormat{"sonicdvd", "SonicDVD", false, kNoShapeTest, SonicDvdProbeScore, OpenSonicDvdReader},
    InputFormat{"tts", "TurboTitler", false, kNoShapeTest, TurboTitlerProbeScore, OpenTurboTitlerReader},
    InputFormat{"vsf", "Viplay Subtitle File", false, kNoShapeTest, ViplayProbeScore, OpenViplayReader},
    InputFormat{"jss", "Jaco Sub", false, kNoShapeTest, JacoSubProbeScore, OpenJacoSubReader},
    InputFormat{"subsonic", "SubSonic", false, kNoShapeTest, SubSonicProbeScore, OpenSubSonicReader},
    InputFormat{"macsub", "MacSub", true, kNoShapeTest, MacSubProbeScore, OpenMacSubReader},
    InputFormat{"pjs", "Phoenix Japanimation Society", true, kNoShapeTest, PjsProbeScore, OpenPjsReader},
    InputFormat{"mplayer", "MPlayer", true, kNoShapeTest, MPlayerProbeScore, OpenMPlayerReader},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::span<const InputFormat> InputFormats() { return kInputFormats; }

const InputFormat& MicroDvdInput() { return kInputFormats[0]; }

const InputFormat* FindInputFormat(std::string_view name) {
  for (const InputFormat& format : kInputFormats) {
    if (std::equal(name.begin(), name.end(), format.name.begin(), format.name.end(),
                   [](char a, char b) { return Lower(a) == b; })) {
      return &format;
    }
  }
  return nullptr;
}

const InputFormat* DetectInputFormat(const InputFile& input) {
  std::string start(kProbeBytes, '\0');
  std::size_t length = 0;
  while (length < start.size()) {
    const std::size_t read = input.ReadAt(start.data() + length, start.size() - length, length);
    if (read == 0) break;
    length += read;
  }
  start.resize(length);
  const InputFormat* best = nullptr;
  int best_score = 0;
  for (const InputFormat& format : kInputFormats) {
    const int score = format.probe(start);
    if (score > best_score) {
      best = &format;
      best_score = score;
    }
  }
  return best;
}
