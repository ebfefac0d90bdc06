#pragma once

#include "pipeline/conversion.h"
#include "pipeline/format.h"
#include "pipeline/writer_settings.h"

void WriteMPlayer2(Conversion& conversion, const WriterSettings& settings);
// Copies the frame texts as typed and ignores the frame rate.
void WriteMPlayer(Conversion& conversion, const WriterSettings& settings);

extern const Format kMPlayer2Format;
extern const Format kMPlayerFormat;
