#pragma once

#include "pipeline/conversion.h"
#include "pipeline/format.h"
#include "pipeline/writer_settings.h"

void WriteTurboTitler(Conversion& conversion, const WriterSettings& settings);
void WriteViplay(Conversion& conversion, const WriterSettings& settings);

extern const Format kTurboTitlerFormat;
extern const Format kViplayFormat;
