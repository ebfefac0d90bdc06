#include "app/format_table.h"

#include <array>

#include "writers/subrip.h"

namespace {

// Menu order is fixed: entry n is drawn on screen row n + 2.
constexpr std::array<OutputFormat, 22> kOutputFormats{{
    {"DVDSubtitle (*.SUB)", ".Sub", nullptr},
    {"MacSub (*.SCR)", ".Scr", nullptr},
    {"Phoenix Japanimati On Society (*.PJS)", ".Pjs", nullptr},
    {"PowerDivx (*.PSB)", ".Psb", nullptr},
    {"RealTime (*.RT)", ".Rt", nullptr},
    {"Sami (*.SMI)", ".Smi", nullptr},
    {"SonicDVD (*.SUB)", ".Sub", nullptr},
    {"SubRip (*.SRT)", ".Srt", WriteSubRip},
    {"SubStation Alpha (*.SSA)", ".Ssa", nullptr},
    {"SubViewer 1.0 (*.SUB)", ".Sub", nullptr},
    {"SubViewer 2.0 (*.SUB)", ".Sub", nullptr},
    {"TMPlayer (*.TXT)", ".Txt", nullptr},
    {"TurboTitler (*.TTS)", ".Tts", nullptr},
    {"Viplay Subtitle File (*.VSF)", ".Vsf", nullptr},
    {"ZeRog (*.ZEG)", ".Zeg", nullptr},
    {"Jaco Sub 2.7+ (*.JSS)", ".Jss", nullptr},
    {"SubSonic (*.SUB)", ".sub", nullptr},
    {"MPlayer2 (*.MPL)", ".mpl", nullptr},
    {"DKS Subtitle Format (*.DKS)", ".Dks", nullptr},
    {"MPlayer (*.MPL)", ".Mpl", nullptr},
    {"IAuthor Script (*.TXT)", ".txt", nullptr},
    {"Custom Subtitle Format (*.XXX)", ".txt", nullptr},
}};

}  // namespace

std::span<const OutputFormat> OutputFormats() { return kOutputFormats; }
