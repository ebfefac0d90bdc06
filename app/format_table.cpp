#include "app/format_table.h"

#include <array>

#include "authoring/iauthor_script.h"
#include "custom/custom_format.h"
#include "writers/dvd_subtitle.h"
#include "writers/jaco_sub.h"
#include "writers/macsub_pjs.h"
#include "writers/mplayer.h"
#include "writers/powerdivx.h"
#include "writers/realtime.h"
#include "writers/sami.h"
#include "writers/sonic_dvd.h"
#include "writers/subrip.h"
#include "writers/subsonic.h"
#include "writers/substation_alpha.h"
#include "writers/subviewer1.h"
#include "writers/subviewer2.h"
#include "writers/tmplayer_dks.h"
#include "writers/turbotitler_viplay.h"

namespace {

constexpr bool kRendersTimes = true;
constexpr bool kCopiesFrameNumbers = false;

// Menu order is fixed: entry n is drawn on screen row n + 2. The names are
// stable: scripts choose a format by them.
constexpr std::array<OutputFormat, 22> kOutputFormats{{
    {"DVDSubtitle (*.SUB)", ".Sub", WriteDvdSubtitle, "dvdsubtitle", kRendersTimes},
    {"MacSub (*.SCR)", ".Scr", WriteMacSub, "macsub", kCopiesFrameNumbers},
    {"Phoenix Japanimati On Society (*.PJS)", ".Pjs", WritePjs, "pjs", kCopiesFrameNumbers},
    {"PowerDivx (*.PSB)", ".Psb", WritePowerDivx, "psb", kRendersTimes},
    {"RealTime (*.RT)", ".Rt", WriteRealTime, "rt", kRendersTimes},
    {"Sami (*.SMI)", ".Smi", WriteSami, "smi", kRendersTimes},
    {"SonicDVD (*.SUB)", ".Sub", WriteSonicDvd, "sonicdvd", kRendersTimes},
    {"SubRip (*.SRT)", ".Srt", WriteSubRip, "srt", kRendersTimes},
    {"SubStation Alpha (*.SSA)", ".Ssa", WriteSubStationAlpha, "ssa", kRendersTimes},
    {"SubViewer 1.0 (*.SUB)", ".Sub", WriteSubViewer1, "subviewer1", kRendersTimes},
    {"SubViewer 2.0 (*.SUB)", ".Sub", WriteSubViewer2, "subviewer2", kRendersTimes},
    {"TMPlayer (*.TXT)", ".Txt", WriteTmPlayer, "tmplayer", kRendersTimes},
    {"TurboTitler (*.TTS)", ".Tts", WriteTurboTitler, "tts", kRendersTimes},
    {"Viplay Subtitle File (*.VSF)", ".Vsf", WriteViplay, "vsf", kRendersTimes},
    {"ZeRog (*.ZEG)", ".Zeg", WriteZeRog, "zeg", kRendersTimes},
    {"Jaco Sub 2.7+ (*.JSS)", ".Jss", WriteJacoSub, "jss", kRendersTimes},
    {"SubSonic (*.SUB)", ".sub", WriteSubSonic, "subsonic", kRendersTimes},
    {"MPlayer2 (*.MPL)", ".mpl", WriteMPlayer2, "mpl2", kRendersTimes},
    {"DKS Subtitle Format (*.DKS)", ".Dks", WriteDks, "dks", kRendersTimes},
    {"MPlayer (*.MPL)", ".Mpl", WriteMPlayer, "mplayer", kCopiesFrameNumbers},
    {"IAuthor Script (*.TXT)", ".txt", WriteIAuthorScript, "iauthor", kRendersTimes},
    {"Custom Subtitle Format (*.XXX)", ".txt", WriteCustomFormat, "custom", kRendersTimes},
}};

}  // namespace

std::span<const OutputFormat> OutputFormats() { return kOutputFormats; }
