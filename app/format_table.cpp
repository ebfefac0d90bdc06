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

// Menu order is fixed: entry n is drawn on screen row n + 2.
constexpr std::array<OutputFormat, 22> kOutputFormats{{
    {"DVDSubtitle (*.SUB)", ".Sub", WriteDvdSubtitle},
    {"MacSub (*.SCR)", ".Scr", WriteMacSub},
    {"Phoenix Japanimati On Society (*.PJS)", ".Pjs", WritePjs},
    {"PowerDivx (*.PSB)", ".Psb", WritePowerDivx},
    {"RealTime (*.RT)", ".Rt", WriteRealTime},
    {"Sami (*.SMI)", ".Smi", WriteSami},
    {"SonicDVD (*.SUB)", ".Sub", WriteSonicDvd},
    {"SubRip (*.SRT)", ".Srt", WriteSubRip},
    {"SubStation Alpha (*.SSA)", ".Ssa", WriteSubStationAlpha},
    {"SubViewer 1.0 (*.SUB)", ".Sub", WriteSubViewer1},
    {"SubViewer 2.0 (*.SUB)", ".Sub", WriteSubViewer2},
    {"TMPlayer (*.TXT)", ".Txt", WriteTmPlayer},
    {"TurboTitler (*.TTS)", ".Tts", WriteTurboTitler},
    {"Viplay Subtitle File (*.VSF)", ".Vsf", WriteViplay},
    {"ZeRog (*.ZEG)", ".Zeg", WriteZeRog},
    {"Jaco Sub 2.7+ (*.JSS)", ".Jss", WriteJacoSub},
    {"SubSonic (*.SUB)", ".sub", WriteSubSonic},
    {"MPlayer2 (*.MPL)", ".mpl", WriteMPlayer2},
    {"DKS Subtitle Format (*.DKS)", ".Dks", WriteDks},
    {"MPlayer (*.MPL)", ".Mpl", WriteMPlayer},
    {"IAuthor Script (*.TXT)", ".txt", WriteIAuthorScript},
    {"Custom Subtitle Format (*.XXX)", ".txt", WriteCustomFormat},
}};

}  // namespace

std::span<const OutputFormat> OutputFormats() { return kOutputFormats; }
