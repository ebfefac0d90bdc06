#include "formats/output_format.h"

#include <cstddef>
#include <iterator>

#include "authoring/iauthor_script.h"
#include "custom/custom_format.h"
#include "writers/dvd_subtitle.h"
#include "writers/jaco_sub.h"
#include "writers/macsub_pjs.h"
#include "writers/microdvd.h"
#include "writers/mplayer.h"
#include "writers/powerdivx.h"
#include "writers/realtime.h"
#include "writers/sami.h"
#include "writers/sonic_dvd.h"
#include "writers/subrip.h"
#include "writers/subsonic.h"
#include "writers/substation_alpha.h"
#include "writers/substation_scripts.h"
#include "writers/subviewer1.h"
#include "writers/subviewer2.h"
#include "writers/tmplayer_dks.h"
#include "writers/turbotitler_viplay.h"
#include "writers/webvtt.h"

namespace {

using enum FrameRateNeed;
constexpr bool kNeedsTemplate = true;
constexpr bool kNoTemplate = false;

// Menu number, label, name, extension, frame rate, template, writer; in menu
// order, which is fixed, then the formats that only batch mode offers.
constexpr OutputFormat kOutputFormats[] = {
    {1, "DVDSubtitle (*.SUB)", "dvdsubtitle", ".Sub", kAlways, kNoTemplate, WriteDvdSubtitle},
    {2, "MacSub (*.SCR)", "macsub", ".Scr", kNever, kNoTemplate, WriteMacSub},
    {3, "Phoenix Japanimati On Society (*.PJS)", "pjs", ".Pjs", kNever, kNoTemplate, WritePjs},
    {4, "PowerDivx (*.PSB)", "psb", ".Psb", kAlways, kNoTemplate, WritePowerDivx},
    {5, "RealTime (*.RT)", "rt", ".Rt", kAlways, kNoTemplate, WriteRealTime},
    {6, "Sami (*.SMI)", "smi", ".Smi", kAlways, kNoTemplate, WriteSami},
    {7, "SonicDVD (*.SUB)", "sonicdvd", ".Sub", kAlways, kNoTemplate, WriteSonicDvd},
    {8, "SubRip (*.SRT)", "srt", ".Srt", kAlways, kNoTemplate, WriteSubRip},
    {9, "SubStation Alpha (*.SSA)", "ssa", ".Ssa", kAlways, kNoTemplate, WriteSubStationAlpha},
    {10, "SubViewer 1.0 (*.SUB)", "subviewer1", ".Sub", kAlways, kNoTemplate, WriteSubViewer1},
    {11, "SubViewer 2.0 (*.SUB)", "subviewer2", ".Sub", kAlways, kNoTemplate, WriteSubViewer2},
    {12, "TMPlayer (*.TXT)", "tmplayer", ".Txt", kAlways, kNoTemplate, WriteTmPlayer},
    {13, "TurboTitler (*.TTS)", "tts", ".Tts", kAlways, kNoTemplate, WriteTurboTitler},
    {14, "Viplay Subtitle File (*.VSF)", "vsf", ".Vsf", kAlways, kNoTemplate, WriteViplay},
    {15, "ZeRog (*.ZEG)", "zeg", ".Zeg", kAlways, kNoTemplate, WriteZeRog},
    {16, "Jaco Sub 2.7+ (*.JSS)", "jss", ".Jss", kAlways, kNoTemplate, WriteJacoSub},
    {17, "SubSonic (*.SUB)", "subsonic", ".sub", kAlways, kNoTemplate, WriteSubSonic},
    {18, "MPlayer2 (*.MPL)", "mpl2", ".mpl", kAlways, kNoTemplate, WriteMPlayer2},
    {19, "DKS Subtitle Format (*.DKS)", "dks", ".Dks", kAlways, kNoTemplate, WriteDks},
    {20, "MPlayer (*.MPL)", "mplayer", ".Mpl", kNever, kNoTemplate, WriteMPlayer},
    {21, "IAuthor Script (*.TXT)", "iauthor", ".txt", kAlways, kNoTemplate, WriteIAuthorScript},
    {22, "Custom Subtitle Format (*.XXX)", "custom", ".txt", kForClockTimes, kNeedsTemplate,
     WriteCustomFormat},
    {kNotInMenu, "WebVTT (*.VTT)", "vtt", ".vtt", kAlways, kNoTemplate, WriteWebVtt},
    {kNotInMenu, "Advanced SubStation Alpha (*.ASS)", "ass", ".ass", kAlways, kNoTemplate,
     WriteAdvancedSubStationAlpha},
    {kNotInMenu, "MicroDVD (*.SUB)", "microdvd", ".sub", kAlways, kNoTemplate, WriteMicroDvd},
};

constexpr std::size_t kMenuEntries = 22;

constexpr bool NumberedInMenuOrder() {
  int number = 0;
  for (std::size_t entry = 0; entry < kMenuEntries; ++entry) {
    if (kOutputFormats[entry].menu_number != ++number) return false;
  }
  for (std::size_t entry = kMenuEntries; entry < std::size(kOutputFormats); ++entry) {
    if (kOutputFormats[entry].menu_number != kNotInMenu) return false;
  }
  return true;
}
static_assert(NumberedInMenuOrder(),
              "the menu's 22 numbers run from 1 in the order of the list, the others after them");

}  // namespace

std::span<const OutputFormat> OutputFormats() {
  return std::span<const OutputFormat>(kOutputFormats).first(kMenuEntries);
}

std::span<const OutputFormat> AllOutputFormats() { return kOutputFormats; }
