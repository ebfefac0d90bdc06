#pragma once

#include "writers/conversion.h"
#include "writers/format.h"
#include "writers/writer_settings.h"

void WriteTurboTitler(Conversion& conversion, const WriterSettings& settings);
void WriteViplay(Conversion& conversion, const WriterSettings& settings);

extern const Format kTurboTitlerFormat;
extern const Format kViplayFormat;
