#pragma once

#include "writers/conversion.h"
#include "writers/writer_settings.h"

void WriteTurboTitler(Conversion& conversion, const WriterSettings& settings);
void WriteViplay(Conversion& conversion, const WriterSettings& settings);
